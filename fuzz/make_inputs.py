#!/usr/bin/env python3
"""Writes the regression inputs of the fuzz harnesses into tests/fixtures/fuzz/<harness>/.

Each input is one file; its name says what it holds. The inputs that found faults keep the names
"fault-*". Run it again after a layout changes; libFuzzer's own findings are added as files beside.
"""
import os
import struct
import zipfile
import io

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "fixtures", "fuzz")
FIX = os.path.join(ROOT, "tests", "fixtures")

AMP = b"&&&&"
A3 = b"\xa3" * 4
V881 = struct.pack("<f", 8.81)
V181 = struct.pack("<f", 1.81)


def put(harness, name, data):
    folder = os.path.join(OUT, harness)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def fixture(path):
    with open(os.path.join(FIX, path), "rb") as f:
        return f.read()


def frame(payload, password=b"pw", terminator=AMP):
    return password + b"||||" + payload + terminator


def cmd(code, params=b""):
    return b"\xf8" + bytes([code]) + params


def song_record(index, artist=b"Artist &&&& 1"):
    r = bytearray(1036)
    r[0:len(artist)] = artist
    r[60:65] = b"\xa3" * 5
    struct.pack_into("<i", r, 704, index)
    return bytes(r)


def split2(first, second):
    """Two bytes that cut what follows them after len(first) bytes, then first and second."""
    n = len(first)
    total = n + len(second) + 1
    # ((b0 << 8) | b1) % total == n
    return bytes([n >> 8 & 0xFF, n & 0xFF]) + first + second if n < 65536 and total > n else first + second


# ---- the studio link ------------------------------------------------------------------------------
short_song = cmd(224, b"s" * 900)
put("frames", "short-record-then-order", b"\x08" + frame(short_song) + frame(cmd(232, b"a.mp3;4")))
put("frames", "records-with-terminators", b"\x02" + frame(cmd(224, song_record(1))) + frame(cmd(224, song_record(2)), terminator=A3))
put("frames", "texts-and-keep-alive", b"\x00" + frame(b"\xf4Disk full", b"") + frame(b"\xf5ok", b"") + frame(b"\xf8"))
put("frames", "password-with-separator", b"\x01" + frame(cmd(224, song_record(3)), b"p||||w") + frame(cmd(201, b"a\xfbb"), b"p||||w"))
put("frames", "to-the-studio-tag", b"\x41" + frame(cmd(234, b"song.mp3;" + b"T" * 879)))
put("frames", "over-long", b"\x20" + b"pw||||\xf8\xc9" + b"x" * 1500 + AMP + frame(cmd(23)))
put("frames", "fault-numbers-out-of-range", b"\x00" + frame(cmd(225, b"Package.zip;9e99")) + frame(cmd(226, b"a.mp3;-9e99")))

orders = [
    ("fault-package-length", cmd(225, b"Package.zip;9e99")),
    ("fault-file-length", cmd(226, b"a.mp3;9e99")),
    ("fault-delete-kind", cmd(228, b"a.mp3;-9e99")),
    ("fault-available-kind", cmd(232, b"a.mp3;1e400")),
    ("fault-login-level", cmd(233, b"9e99;Studio Two")),
    ("fault-audio-port", cmd(16, b"9e99")),
    ("fault-distance", cmd(4, b";abba;9e99")),
    ("fault-announcement-flag", cmd(19, b";3;40000")),
    ("fault-short-record-stalls", short_song),
]
for name, payload in orders:
    put("link_dispatch", name, b"\x00" + frame(payload) + frame(cmd(232, b"b.mp3;4")))
put("link_dispatch", "login-and-package", b"\x01" + frame(cmd(233, b"2;Studio One")) + frame(cmd(225, b"VornaPackage.zip;1234")))
put("link_dispatch", "song-records", b"\x02" + frame(cmd(224, song_record(2))) + frame(cmd(224, song_record(9))) + frame(cmd(9, struct.pack("<iiiid", 0, 3, 2, 0, 46000.5))))
put("link_dispatch", "lists-and-element", b"\x03" + frame(cmd(201, b"a.mp3\xfbb.mpl")) + frame(cmd(203)) + frame(cmd(237, b"\x04" * 972)) + frame(cmd(20, b";----")))
put("link_dispatch", "texts-and-unknown", b"\x04" + frame(b"\xf4Error text", b"") + frame(b"Ahello") + frame(cmd(254, b"C:\\x.mp3")) + frame(cmd(228, b"../../etc/passwd;4")))

# ---- files of the studio --------------------------------------------------------------------------
archive = V881 + b"\x00" * 468 + b"\x00" * 1036 + song_record(1) + song_record(2)
put("song_archive", "two-songs", split2(archive, b""))
put("song_archive", "with-history", split2(archive, b"\x01\x00\x00\x00" * 40))
put("song_archive", "truncated", split2(archive[:472 + 1036 + 600], b""))
put("song_archive", "wrong-version", split2(struct.pack("<f", 8.2) + archive[4:], b""))

edit = fixture("playlists/edit_list.vornap")
player = fixture("playlists/player_list.vornap")
put("list_files", "playlist-edit", b"\x01" + edit)
put("list_files", "playlist-player", b"\x00" + player)
huge = edit.replace(b"\r\n1\r\n", b"\r\n9e99\r\n", 1)
put("list_files", "fault-header-number", b"\x01" + huge)
put("list_files", "minilist", b"\x04" + edit)
put("list_files", "m3u", b"\x08" + b"#EXTM3U\r\n#EXTINF:123,Artist - Title\r\nC:\\Music\\a.mp3\r\nhttp://radio.example/stream\r\n")
put("list_files", "m3u8", b"\x0c" + b"\xef\xbb\xbf#EXTM3U\n#EXTINF:9e99,\xc3\xa9t\xc3\xa9\n/music/b.flac\n")
put("list_files", "group", b"\x10" + V881 + b"\x00" * 28 + edit[-972 * 2:])

sequences = fixture("playlists/files/Sequences.dat")[:4 + 39880 * 2]
customers = V881 + b"\x00" * 40524
put("breaks", "sequences-only", split2(b"", sequences))
put("breaks", "customers-and-sequences", split2(customers, sequences))
put("breaks", "short-customers", split2(customers[:3000], sequences[:5000]))

put("studio_settings", "block", V881 + b"\x00" * 50076)
put("studio_settings", "short-block", V881 + b"C:\\Covers\\" + b"\x00" * 100)
put("studio_settings", "other-version", V181 + b"\x00" * 50076)

holidays = V881 + struct.pack("<4i", 46381, 44196, 0, 45000)
put("holidays", "four", holidays)
put("holidays", "cut-entry", holidays[:4 + 4 * 3 + 2])
put("holidays", "no-version", holidays[:3])

contents = V881 + b'"Morning","Monday"\r\n9e99\r\n60\r\n' + edit[-972:]
put("list_contents", "fault-header-number", contents)
put("list_contents", "fixture", edit)

# ---- files of the program --------------------------------------------------------------------------
put("settings", "settings-record", b"\x00" + V181 + b"\x00" * 19936)
put("settings", "cards", b"\x01" + V181 + b"\x01" * (47 * 1832))
put("settings", "shortcuts", b"\x02" + V181 + b"\xff" * (351 * 12))
put("settings", "fonts", b"\x03" + b"Arial\x00" + b"\x00" * 2000)
put("settings", "session-state", b"\x04" + V181 + b"\x00" * 4 + b"\x40" * (12524 + 1536))
put("settings", "short-record", b"\x00" + V181 + b"\x00" * 50)
put("folder_list", "folders", b'"C:\\Music\\",45000\r\n"/home/radio/jingles/",9e99\r\n"D:\\Spots\\",\r\n"unended')
put("upload_list", "fault-kind", b'"C:\\a.mp3",9e99\r\n"C:\\b.mp3",4\r\n"C:\\Music\\a.mp3",3\r\n')
put("address_book", "studios", b'"Studio One","127.0.0.1","4000","pw"\r\n"Studio, Two","10.0.0.2","9e99","p""w"\r\n"short"\r\n')
put("language", "english", b"\x00" + b"\r\n".join(b"Text %d" % i for i in range(1, 1500)))
put("language", "italian-short", b"\x01" + b"Uno\r\nDue\n\xe8\r\n")
put("text_variables", "variables", b"\x00" + struct.pack("<d", 46000.25) + b"news%yyyy%%day+1%%hour-3%%0%%dn!%%tempnow01%%day9e99%%hour9e99%.mp3")
put("text_variables", "jolly-moves", b"\x01" + struct.pack("<d", 1e300) + b"C:\\News\\news%0+9e99%.mp3%tempnow99%")
put("midstream_tags", "fault-numbers", b"\x00" + b'1.00,9e99,"kind"\r\n1e300,1,"position"\r\n4.00,3,"kept"\r\n')
put("midstream_tags", "podcast", b"\x01" + b'9.50,1,"Caf\xc3\xa9, first"\r\n7.00,12,"second"\r\n')
put("stream_tags", "fault-bitrate", b"\x02\x01\x2c\x05" + b"http tag=icy-br:9e99\nhttp tag=icy-name: Radio\nstreamtitle=StreamTitle='A - B';\n")
put("stream_tags", "opus-cover", b"\x00\x01\x2c\x00" + b"artist=A\ntitle=T\npicture=" + b"\xff\xd8" * 700)

trailer = bytearray(879)
trailer[0:3] = b"TAG"
trailer[751:754] = b"TAG"
trailer[751 + 93:751 + 97] = b"9e99"
put("tag_trailer", "trailer", b"ID3" + b"\x00" * 200 + bytes(trailer))
put("tag_trailer", "id3v1-only", b"\x00" * 300 + b"TAG" + b"t" * 125)

body = b"RIFF" + b"\x00" * 60
put("media_container", "long-form", struct.pack("<i", -1) + b"\x01" + b"\x00" * 519 + struct.pack("<i", len(body)) + body + struct.pack("<i", 1))
put("media_container", "short-form", struct.pack("<i", len(body)) + body)
put("media_container", "length-beyond-end", struct.pack("<i", -1) + b"\x00" * 520 + struct.pack("<i", 1 << 30))


def zipped(entries):
    b = io.BytesIO()
    with zipfile.ZipFile(b, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            z.writestr(zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0)), data, zipfile.ZIP_DEFLATED)
    return b.getvalue()


put("zip_package", "package", zipped([("VornaSongs.dat", archive), ("Playlist/p.vornap", edit), ("Holidays.cfg", holidays)]))
put("zip_package", "bad-archive", zipped([("VornaSongs.dat", archive[:700]), ("VornaRandom.dat", b"x")]))
put("zip_package", "zip-slip", zipped([("../escape.txt", b"x"), ("VornaSongs.dat", archive)]))
put("zip_package", "not-a-zip", b"PK\x03\x04" + b"\x00" * 40)

put("command_line", "empty-app-dir", b"--app-dir\x00")
put("command_line", "qt-options", b"-platform\x00offscreen\x00-style=fusion\x00--demo-connect\x00--demo-port\x0065536")
put("command_line", "post", b"--app-dir\x00/tmp/x\x00--post\x00101\x005")

# ---- media files' tags ----------------------------------------------------------------------------
def id3_frame(name, body):
    return name + struct.pack(">I", len(body)) + b"\x00\x00" + body


def id3v2(frames):
    body = b"".join(frames)
    size = len(body)
    syncsafe = bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F, (size >> 7) & 0x7F, size & 0x7F])
    return b"ID3\x04\x00\x00" + syncsafe + body


tone = fixture("audio/tone_silence.mp3")
audio_start = tone.find(b"\xff\xfb") if tone.find(b"\xff\xfb") >= 0 else 0
mp3_audio = tone[audio_start:audio_start + 4000]
chapter = id3_frame(b"CHAP", b"ch1\x00" + struct.pack(">IIII", 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF)
                    + id3_frame(b"TIT2", b"\x03Chapter one\x00"))
toc = id3_frame(b"CTOC", b"toc\x00\x03\x02ch1\x00ch9\x00")
picture = id3_frame(b"APIC", b"\x00image/jpeg\x00\x03cover\x00" + b"\xff\xd8\xff\xe0" + b"\x00" * 1500)
put("media_tags", "mp3-chapters-cover", b"\x00" + id3v2([id3_frame(b"TIT2", b"\x03Title\x00"),
                                                            id3_frame(b"TPE1", b"\x01\xff\xfeA\x00r\x00"),
                                                            id3_frame(b"TBPM", b"\x039e99\x00"),
                                                            chapter, toc, picture]) + mp3_audio)


def flac_block(kind, body, last=False):
    return bytes([kind | (0x80 if last else 0)]) + struct.pack(">I", len(body))[1:] + body


def vorbis_comment(fields, vendor=b"vorna"):
    out = struct.pack("<I", len(vendor)) + vendor + struct.pack("<I", len(fields))
    for f in fields:
        out += struct.pack("<I", len(f)) + f
    return out


streaminfo = struct.pack(">HH", 4096, 4096) + b"\x00" * 6 + bytes([0x0A, 0xC4, 0x42, 0xF0]) + b"\x00" * 4 + b"\x00" * 16
comment = vorbis_comment([b"TITLE=Song", b"ARTIST=Band", b"BPM=9e99", b"CHAPTER001=00:00:01.000", b"=novalue"])
flac_picture = struct.pack(">II", 3, 10) + b"image/jpeg" + struct.pack(">I", 0) + struct.pack(">IIIII", 1, 1, 24, 0, 1200) + b"\xff\xd8" * 600
put("media_tags", "flac-comment-picture", b"\x01" + b"fLaC" + flac_block(0, streaminfo) + flac_block(4, comment)
    + flac_block(6, flac_picture, last=True) + b"\xff\xf8" + b"\x00" * 64)
put("media_tags", "vorbis-comment-lengths", b"\x01" + vorbis_comment([b"TITLE=x"])[:-7] + struct.pack("<I", 0xFFFFFFF0))
put("media_tags", "wav-id3", b"\x05" + b"RIFF" + struct.pack("<I", 36 + 8 + 200) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, 1, 8000, 16000, 2, 16)
    + b"data" + struct.pack("<I", 8) + b"\x00" * 8 + b"id3 " + struct.pack("<I", 192) + id3v2([id3_frame(b"TIT2", b"\x03W\x00")]).ljust(192, b"\x00"))

# ---- the random-file catalogue ---------------------------------------------------------------------
def random_record(index, kind=4, name=b"C:\\Jingles\\*.mp3", codes=(b"JIN", b"ID", b"")):
    r = bytearray(1208)
    r[0] = kind
    r[1:1 + len(name)] = name
    for i, c in enumerate(codes):
        r[129 + 10 * i:129 + 10 * i + len(c)] = c
    struct.pack_into("<f", r, 160, 12.5)
    struct.pack_into("<i", r, 184, index)
    return bytes(r)


put("random_catalogue", "file-records", b"\x00\x00\x00" + random_record(0, 0, b"") + random_record(1) + random_record(2, 2, b"Morning.mpl", (b"A" * 10, b"B", b"C")))
put("random_catalogue", "file-last-entry", b"\x00\x13\x88" + random_record(5000, 4, b"x" * 128))
put("random_catalogue", "records", b"\x01\x04\xb8" + random_record(3) + random_record(9999) + random_record(-1) + random_record(5000)[:700])

# ---- the spot program's data files -----------------------------------------------------------------
spot_customers = fixture("spot/damaged/Customers.dat")[:4 + 40524]
spot_sequences = fixture("spot/damaged/Sequences.dat")[:4 + 39880 // 2]
put("spot_data", "customers-and-breaks", b"\x00" + split2(spot_customers, spot_sequences))
put("spot_data", "saved-back", b"\x03" + split2(spot_customers[:4 + 20000], fixture("spot/clean/Sequences.dat")[:4 + 39880]))
put("spot_data", "banners", b"\x01" + V881 + edit[-972 * 3:])
put("spot_data", "liners", b"\x02" + struct.pack("<f", 2.0) + (b"Morning liners".ljust(64, b"\x00") + edit[-972 * 4:]) + b"\x00" * 100)

put("spot_data", "liners-checked", b"\x02" + V881 + (b"Morning liners".ljust(64, b"\x00") + edit[-972 * 4:]) * 2 + b"\x00" * 100)
put("spot_data", "banners-cut-inside-a-record", b"\x01" + V881 + edit[-972 * 2:] + b"\x07" * 100)

# ---- the RTF templates, the AI answer's markdown, the report templates --------------------------
print_item = fixture("../spot/reports/data/PrintItem.rtf")
log_item = fixture("../spot/reports/data/LogItem.rtf")
put("rtf_document", "print-item", print_item)
put("rtf_document", "log-item", log_item)
put("rtf_document", "fault-control-byte", b"{\\rtf1\x01")
put("rtf_document", "odd-tokens", b"{\\rtf1 a\\'zzb\\'4\\u\\fs-4 c{{{\\b d}\\uc0\\u8364 \\'00\\'01}")
put("rtf_document", "picture", b"{\\rtf1{\\pict\\pngblip\\picwgoal-5\\pichgoal99999999 89504e470d0a1a0a00}x\\par}")
put("markdown", "fault-link-at-the-end", split2(b"Why?", b"See [](") )
put("markdown", "table-and-html", split2(b"<b>q</b>", b"# T\n\n| a | b |\n|---|---|\n| 1 | <script>x</script> |\n[x](javascript:1) ![p](file:///etc/passwd)\n"))
put("markdown", "code-and-entities", split2(b"", b"```\ncode\n``` &#0; &#x110000; &amp\n> > > quote\n1. a\n   - b\n"))
put("report_template", "schedule", b"\x02" + split2(print_item, b"01/01/26 08:00 - Band - Spot\r\n"))
put("report_template", "aired-log", b"\x01" + split2(log_item, b"08:00:01 - Spot - x - 30\r\n08:00 | a | b | c\r\n - - - \r\n\r\n"))
put("report_template", "placeholders-inside-groups", b"\x03" + split2(b"{\\rtf1 {%na}{me%} %log% %schedule% %date%{\\*%email%}}", b"}{\\"))

# Ogg, Opus and MP4 files are made by the ffmpeg program where it is installed (bit-exact, 0.2 s).
import shutil
import subprocess
import tempfile

if shutil.which("ffmpeg"):
    with tempfile.TemporaryDirectory() as tmp:
        for mode, name, codec in ((2, "ogg-vorbis", ["-c:a", "libvorbis"]), (3, "opus", ["-c:a", "libopus"]),
                                  (4, "m4a", ["-c:a", "aac"])):
            out = os.path.join(tmp, name + (".m4a" if mode == 4 else ".ogg"))
            r = subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=d=0.2:r=8000"] + codec
                               + ["-metadata", "title=Fuzz", "-metadata", "artist=Band", "-metadata", "bpm=9e99",
                                  "-fflags", "+bitexact", "-flags:a", "+bitexact", out])
            if r.returncode == 0:
                with open(out, "rb") as f:
                    put("media_tags", name, bytes([mode]) + f.read())
