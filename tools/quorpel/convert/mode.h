#pragma once

namespace quorpel {

enum class Mode { Audio, Video, Repair };

} // namespace quorpel
