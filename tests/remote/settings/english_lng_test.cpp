// The shipped English language file: every text number the programs use has a text, and so does every
// number the sources fetch with texts.text(N).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "remote/settings/language.h"
#include "support/test_support.h"

namespace vorna {
namespace {

namespace fs = std::filesystem;

// Checks the shipped language file both as texts and as raw bytes. Most tests load it afresh
// through load_english and share no state; the one on line endings reads the bytes itself, because
// the parsed texts no longer show them. Coverage is tested twice, against the fixed list of
// numbers below and against the literal numbers found by scanning the source tree.
// VORNA_SOURCE_DIR must come from the build and point at the root of the sources.
const std::string kEnglish = std::string(VORNA_SOURCE_DIR) + "/resources/Languages/English.lng";

// Every UI text number the two programs use (captions, messages, log texts, list entries).
constexpr int kUsedTexts[] = {
    2,    3,    5,    6,    9,    14,   15,   17,   18,   19,   21,   22,   23,   24,   25,   27,   28,
    30,   31,   32,   35,   36,   37,   39,   44,   45,   47,   49,   51,   53,   54,   55,   58,   59,
    62,   63,   64,   65,   66,   67,   68,   70,   71,   72,   77,   81,   82,   83,   84,   85,   86,
    87,   88,   89,   90,   91,   93,   94,   95,   96,   97,   98,   99,   101,  103,  104,  105,  106,
    109,  115,  116,  117,  118,  123,  124,  127,  128,  129,  134,  136,  140,  141,  142,  143,  144,
    148,  149,  150,  152,  153,  155,  166,  167,  168,  169,  170,  171,  173,  176,  177,  178,  179,
    184,  188,  191,  192,  193,  194,  195,  196,  198,  201,  202,  203,  205,  207,  211,  216,  218,
    226,  227,  228,  230,  232,  234,  235,  236,  237,  240,  241,  249,  250,  251,  252,  253,  254,
    255,  256,  257,  258,  259,  260,  261,  262,  263,  264,  265,  267,  268,  269,  279,  280,  283,
    285,  286,  287,  289,  290,  292,  294,  296,  298,  300,  306,  310,  313,  315,  317,  320,  321,
    324,  325,  326,  327,  328,  329,  336,  343,  344,  345,  346,  348,  351,  355,  360,  361,  362,
    363,  368,  369,  370,  371,  372,  373,  377,  378,  380,  383,  384,  385,  386,  387,  388,  389,
    390,  391,  394,  395,  396,  399,  400,  401,  403,  404,  407,  411,  412,  414,  415,  417,  420,
    421,  423,  425,  427,  432,  435,  437,  438,  439,  440,  441,  443,  445,  446,  448,  449,  450,
    452,  457,  458,  461,  462,  463,  464,  466,  468,  469,  470,  472,  475,  478,  480,  483,  485,
    486,  487,  489,  491,  494,  495,  497,  498,  499,  500,  502,  503,  504,  505,  507,  508,  509,
    510,  511,  512,  513,  514,  516,  517,  522,  523,  524,  527,  534,  538,  539,  540,  541,  543,
    544,  545,  546,  547,  548,  550,  552,  554,  555,  557,  558,  559,  560,  561,  562,  563,  564,
    565,  566,  567,  568,  569,  570,  572,  573,  574,  576,  577,  578,  579,  580,  581,  583,  586,
    588,  590,  592,  594,  597,  598,  599,  600,  601,  602,  603,  604,  605,  606,  607,  608,  610,
    611,  613,  614,  615,  617,  618,  621,  622,  623,  624,  626,  628,  629,  630,  631,  636,  638,
    639,  640,  643,  649,  650,  651,  655,  657,  658,  660,  661,  663,  664,  666,  667,  670,  671,
    672,  673,  678,  680,  681,  685,  687,  688,  689,  690,  692,  704,  711,  712,  714,  717,  718,
    719,  720,  722,  725,  729,  730,  731,  732,  734,  737,  738,  739,  744,  749,  750,  753,  754,
    759,  761,  762,  767,  770,  771,  773,  774,  776,  777,  778,  779,  781,  782,  783,  784,  785,
    786,  790,  791,  794,  799,  808,  810,  811,  817,  818,  821,  826,  827,  829,  831,  832,  833,
    834,  838,  839,  847,  848,  850,  853,  855,  856,  857,  858,  859,  860,  861,  863,  864,  866,
    867,  869,  870,  877,  881,  882,  883,  884,  885,  888,  889,  896,  897,  900,  912,  913,  917,
    920,  921,  922,  927,  928,  929,  936,  944,  945,  947,  948,  949,  956,  957,  959,  960,  961,
    962,  964,  965,  972,  977,  978,  979,  980,  981,  989,  991,  992,  1001, 1006, 1007, 1009, 1010,
    1011, 1014, 1015, 1022, 1023, 1025, 1029, 1030, 1031, 1033, 1035, 1036, 1042, 1056, 1057, 1063, 1065,
    1066, 1069, 1070, 1071, 1082, 1087, 1088, 1089, 1091, 1092, 1093, 1094, 1095, 1096, 1097, 1100, 1102,
    1107, 1111, 1112, 1114, 1115, 1116, 1117, 1121, 1128, 1129, 1143, 1145, 1149, 1150, 1151, 1152, 1156,
    1157, 1160, 1165, 1168, 1169, 1170, 1172, 1176, 1177, 1178, 1182, 1183, 1184, 1187, 1189, 1196, 1198,
    1199, 1201, 1203, 1204, 1206, 1207, 1209, 1211, 1212, 1213, 1214, 1215, 1217, 1218, 1223, 1224, 1225,
    1228, 1230, 1231, 1232, 1233, 1243, 1244, 1246, 1248, 1261, 1263, 1268, 1275, 1276, 1277, 1282, 1286,
    1287, 1288, 1298, 1307, 1308, 1309, 1310, 1311, 1312, 1313, 1327, 1331, 1343, 1344, 1345, 1346, 1347,
    1350, 1369, 1370, 1372, 1381, 1382, 1389, 1393, 1394, 1395, 1398, 1401, 1402, 1406, 1407, 1408, 1411,
    1412, 1413, 1414, 1417, 1418, 1419, 1423, 1424, 1425, 1426, 1427, 1432, 1434, 1436, 1437, 1440, 1443,
    1444, 1446, 1447, 1448, 1453, 1458, 1459, 1473, 1483, 1487, 1488, 1491, 1492, 1493, 1495, 1502, 1503,
    1504, 1505, 1506, 1507, 1508, 1509, 1510, 1511, 1512, 1513, 1514, 1515, 1516, 1517, 1518, 1519, 1520,
    1521, 1522, 1523, 1524, 1525, 1526, 1527, 1528, 1529, 1530, 1531, 1532, 1533, 1534, 1536, 1539, 1540,
    1541, 1542, 1543, 1544, 1545, 1547, 1548, 1555, 1556, 1557, 1562, 1563, 1721, 1722, 1760, 1761, 1762, 1763, 1764,
    1765, 1766, 1767, 1768, 1769, 1770, 1771, 1772, 1773, 1774, 1775,
};

// Uses EXPECT because ASSERT needs a function that returns void. After a failed read the caller
// therefore goes on with whatever was loaded, and its own failures follow from the one reported
// here.
LanguageTexts load_english() {
    LanguageTexts texts;
    const LanguageFileReport report = read_language_file(kEnglish, texts);
    EXPECT_EQ(report.status, LanguageFileStatus::read) << kEnglish;
    EXPECT_FALSE(report.too_long);
    EXPECT_EQ(report.invalid_utf8_lines, 0u);
    return texts;
}

TEST(EnglishLanguageFile, EveryUsedNumberHasAText) {
    const LanguageTexts texts = load_english();
    // EXPECT in a loop reports every empty number in one run, each with its number in the message.
    for (int n : kUsedTexts) EXPECT_FALSE(texts.text(n).empty()) << "UI text " << n << " is empty";
}

TEST(EnglishLanguageFile, IsPlainUtf8WithCrLfLinesWithinTheLimit) {
    const std::string bytes = test::read_text(kEnglish);
    // This has to stop the test, since back() further down is undefined on an empty string.
    ASSERT_FALSE(bytes.empty());
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF") << "no byte-order mark";
    EXPECT_EQ(bytes.find('\0'), std::string::npos);
    std::size_t lines = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF ending line " << lines;
            ++lines;
        } else if (bytes[i] == '\r') {
            // Looks ahead for the matching line feed, so a carriage return as the last byte fails
            // as well.
            EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare CR ending line " << lines;
        }
    }
    // With the last line closed by a line feed, the number of line feeds is the number of lines,
    // which the limit below relies on.
    EXPECT_EQ(bytes.back(), '\n');
    EXPECT_LE(lines, kLanguageFileMaxLines);
}

// The day-flag pair codes are two characters wide in the schedule files and the list views.
TEST(EnglishLanguageFile, DayFlagShortCaptionsAreTwoCharacters) {
    const LanguageTexts texts = load_english();
    // size() counts bytes and not letters, so an accented letter in UTF-8 would already fill both
    // places.
    for (int n : {508, 509, 511, 687}) EXPECT_EQ(texts.text(n).size(), 2u) << "UI text " << n;
}

// The file names built from texts stay plain names.
TEST(EnglishLanguageFile, FileNameTextsHoldNoPathCharacters) {
    const LanguageTexts texts = load_english();
    for (int n : {15, 415, 827, 829, 1014, 1539, 1540}) {
        // These are the characters Windows does not allow in a file name, the two path separators
        // among them.
        EXPECT_EQ(texts.text(n).find_first_of("\\/:*?\"<>|"), std::string::npos) << "UI text " << n;
    }
}

// Code fetches a text as texts.text(N) (or texts(N)) with a literal N: each such N needs a text.
TEST(EnglishLanguageFile, EveryNumberTheSourcesFetchHasAText) {
    const LanguageTexts texts = load_english();
    // Group 1 takes the number from texts.text(127) or texts->text(127), group 2 from texts(127).
    // The word boundary keeps out longer names that end in texts, and a variable or a hexadecimal
    // number does not match, since decimal digits must fill the whole bracket.
    const std::regex call(R"(\btexts\s*(?:\.|->)\s*text\s*\(\s*(\d+)\s*\)|\btexts\s*\(\s*(\d+)\s*\))");
    const fs::path root(VORNA_SOURCE_DIR);
    // Sources below this directory are not scanned, so numbers fetched by the settings tests
    // themselves are not checked here.
    const fs::path own = root / "tests" / "remote" / "settings";
    // A set lists a number once for each file, however often that file fetches it, and keeps the
    // report sorted by path.
    std::set<std::string> missing;
    std::size_t files = 0;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& p = it->path();
        const std::string name = p.filename().string();
        if (it->is_directory()) {
            if (name.starts_with(".") || name.starts_with("build") || name == "tmp" || p == own) {
                // Skipping the entry is not enough: without this call the iterator would still
                // descend into the directory on its next step. The prefix test also covers names
                // such as build-debug.
                it.disable_recursion_pending();
            }
            continue;
        }
        const std::string ext = p.extension().string();
        if (ext != ".cpp" && ext != ".h" && ext != ".inc") continue;
        ++files;
        std::ifstream in(p, std::ios::binary);
        // The file is read whole because a call may run over a line break, which \s accepts. The
        // string must also outlive the regex iterator, which keeps pointing into it.
        const std::string source((std::istreambuf_iterator<char>(in)), {});
        for (std::sregex_iterator m(source.begin(), source.end(), call), end; m != end; ++m) {
            // A match fills exactly one of the two groups, so the other can be ignored.
            const std::string number = (*m)[1].matched ? (*m)[1].str() : (*m)[2].str();
            if (texts.text(std::stoi(number)).empty()) {
                missing.insert(fs::relative(p, root).string() + ": " + number);
            }
        }
    }
    // A wrong root with no sources in it would find nothing missing and pass; this makes it fail.
    EXPECT_GT(files, 0u);
    for (const std::string& m : missing) ADD_FAILURE() << "no English text for " << m;
}

}  // namespace
}  // namespace vorna
