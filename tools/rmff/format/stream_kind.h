#pragma once

#include "tools/rmff/format/objects.h"

#include <string>

namespace rmff {

enum class StreamKind { Audio, Video, Other, LogicalAudio, LogicalVideo, LogicalOther, FileInfo };

StreamKind Classify(const MediaProperties& stream);

// Physical streams carry packets; logical ones only describe other streams.
bool IsPhysical(StreamKind kind);
bool IsLogical(StreamKind kind);

// "audio", "video", "other", "logical-audio", "logical-video", "logical-other", "fileinfo".
const char* KindName(StreamKind kind);

// The codec FourCC from the type-specific data ("RV10", "dnet", "MLTI-cook"), "?" when unknown
// and "-" for logical streams.
std::string CodecName(const MediaProperties& stream);

} // namespace rmff
