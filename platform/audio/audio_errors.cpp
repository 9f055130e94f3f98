// English texts of the audio kit's error codes and of encoder and cast errors.
#include <string>

#include "platform/audio/audio_types.h"

namespace vorna::audio {

// Two lookups turn numeric codes into English text: a general one for the audio kit, and one for
// encoders that rewords some codes and hands the rest to the first. The same number can therefore
// read differently, so the caller has to pick the function by where the code came from. Neither
// keeps state or reads the last error itself; the code must be passed in. Gaps in the numbering
// are not errors here: an unlisted number still gives a text that carries it.
std::string audio_error_text(int code) {
    switch (code) {
        // No error gives an empty string, so a caller that joins this text into a message gets
        // nothing for it.
        case 0:
            return "";
        case 1:
            return "memory error";
        case 2:
            return "can't open the file";
        case 3:
            return "can't find a free sound driver";
        case 5:
            return "invalid handle";
        case 6:
            return "unsupported sample format";
        case 7:
            return "invalid position";
        case 8:
            return "BASS_Init has not been successfully called";
        case 10:
            return "SSL/HTTPS support isn't available";
        case 14:
            return "already initialized/paused/whatever";
        case 17:
            return "file does not contain audio";
        case 18:
            return "can't get a free channel";
        case 19:
            return "an illegal type was specified";
        case 20:
            return "an illegal parameter was specified";
        case 23:
            return "illegal device number";
        case 24:
            return "not playing";
        case 25:
            return "illegal sample rate";
        case 27:
            return "the stream is not a file stream";
        case 31:
            return "the file has no sample data";
        case 32:
            return "no internet connection could be opened";
        case 33:
            return "couldn't create the file";
        case 37:
            return "requested data/action is not available";
        // One code serves both cases, so the text cannot tell whether a decoding channel was
        // required or refused.
        case 38:
            return "the channel is/isn't a decoding channel";
        case 40:
            return "connection timedout";
        case 41:
            return "unsupported file format";
        case 43:
            return "invalid BASS version";
        case 44:
            return "codec is not available/supported";
        case 45:
            return "the channel/file has ended";
        case 46:
            return "the device is busy";
        case 47:
            return "unstreamable file";
        case 48:
            return "unsupported protocol";
        case 49:
            return "access denied";
        // Listed by itself, so -1 never reaches the numbered fallback; -2 does, and gives "Unknown
        // error -2".
        case -1:
            return "some other mystery problem";
        case 2000:
            return "ACM codec selection cancelled";
        case 3000:
            return "the given VST plugin has no inputs and is probably a VST instrument and no effect";
        case 3001:
            return "the given VST plugin has no outputs";
        case 3002:
            return "the given VST plugin does not support realtime processing";
        case 5000:
            return "no WASAPI";
        case 5001:
            return "buffer size is invalid";
        case 5002:
            return "can't set category";
        case 5003:
            return "access denied - Check the Microphone privacy settings in Windows Control Panel";
        case 6000:
            return "non-streamable due to MP4 atom order (mdat before moov)";
        // Leaves the switch for the fallback below, where 9 becomes "Unknown error  9" with two
        // blanks, one from the literal and one in place of the sign.
        default:
            break;
    }
    // The number as the runtime writes it: a leading blank when it is not negative.
    return "Unknown error " + std::string(code >= 0 ? " " : "") + std::to_string(code);
}

// Cases here take precedence over the general table: 2 is a failed server connection, not a file
// that can't be opened.
std::string encoder_error_text(int code) {
    switch (code) {
        case 2:
            return "Could not connect to the server";
        case 10:
            return "The OpenSSL library could not be loaded or initialized";
        case 14:
            return "There is already a cast set on the encoder";
        case 20:
            return "server doesn't include a port number";
        case 37:
            return "There isn't a cast of the requested type set on the encoder";
        case 40:
            return "The server did not respond to the request within the timeout period";
        case 45:
            return "No more data may be fed to the encoder. The encoder has died, or the encoder's queue is "
                   "being "
                   "processed before it's closed.";
        case 46:
            return "Another source client is already connected to the server";
        // This code and the next are known only to this switch; the general function would report
        // them as unknown numbers.
        case 2100:
            return "Wrong Password";
        case 2101:
            return "certificate is missing/invalid";
        // Codes without an encoder meaning keep their general text: 41 gives "unsupported file
        // format", 0 stays empty.
        default:
            return audio_error_text(code);
    }
}

}  // namespace vorna::audio
