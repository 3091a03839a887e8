// The module's one exported symbol: the table the program finds with dlsym.
#include "App/FFmpegCodecs.hpp"
#include "FFmpegCodecs/FFmpegAacEncoder.hpp"
#include "FFmpegCodecs/FFmpegAudio.hpp"

extern "C" __attribute__((visibility("default"))) const tolvex::FFmpegCodecs* tolvexFFmpegCodecs() {
    static const tolvex::FFmpegCodecs codecs{
        .aacSupports = tolvex::aacSupports,
        .openAac = tolvex::openAac,
        .decode = tolvex::decodeAudio,
    };
    return &codecs;
}
