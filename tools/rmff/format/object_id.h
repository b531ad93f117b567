#pragma once

#include <cstdint>
#include <cstring>
#include <span>

namespace rmff {

inline constexpr size_t kObjectPrefixSize = 10;
inline constexpr size_t kDataHeaderSize = 18;
inline constexpr size_t kIndexHeaderSize = 20;
inline constexpr size_t kIndexRecordSize = 14;

inline constexpr char kFileId[] = ".RMF";
inline constexpr char kPropertiesId[] = "PROP";
inline constexpr char kMediaId[] = "MDPR";
inline constexpr char kDataId[] = "DATA";
inline constexpr char kIndexId[] = "INDX";
inline constexpr char kMetadataId[] = "RMMD";
inline constexpr char kMetadataEndId[] = "RMJE";
inline constexpr char kId3Id[] = "TAG";

// True when `bytes` starts with the object id `id` (which may be 3 or 4 characters).
inline bool HasId(std::span<const uint8_t> bytes, const char* id) {
    size_t n = std::strlen(id);
    return bytes.size() >= n && std::memcmp(bytes.data(), id, n) == 0;
}

} // namespace rmff
