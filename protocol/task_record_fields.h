#pragma once
// The download engine's task records: the parameter record the updater hands the engine at task
// creation and the information record the engine fills on each query. One table of fields, from
// which the engine's packed structures, their layout checks and the updater's record definition
// are all made. Packed little-endian; text fields are UTF-16 units.
#include <cstddef>
#include <cstdint>

// FIELD(type, name): one value; ARRAY(type, name, count): count values of the type.
#define REPLIQO_TASK_PARAM_FIELDS(FIELD, ARRAY) \
  FIELD(int32_t, nReserved)                     \
  ARRAY(wchar_t, szTaskUrl, 2084)               \
  ARRAY(wchar_t, szRefUrl, 2084)                \
  ARRAY(wchar_t, szCookies, 4096)               \
  ARRAY(wchar_t, szFilename, 260)               \
  ARRAY(wchar_t, szReserved0, 260)              \
  ARRAY(wchar_t, szSavePath, 260)               \
  FIELD(int32_t, hReserved)                     \
  FIELD(int32_t, bReserved)                     \
  ARRAY(wchar_t, szReserved1, 64)               \
  ARRAY(wchar_t, szReserved2, 64)               \
  FIELD(int32_t, IsOnlyOriginal)    /* boolean in the first byte */                            \
  FIELD(int32_t, nReserved1)        /* 5 */                                                    \
  FIELD(int32_t, DisableAutoRename) /* boolean: replace an existing file, never pick a new name */ \
  FIELD(int32_t, IsResume)          /* boolean: continue a partial download */                 \
  FIELD(int64_t, nExpectedSize)     /* > 0: the file's exact size; more or less is refused */  \
  FIELD(int32_t, nDeadlineMs)       /* > 0: the whole download ends within this long */        \
  ARRAY(uint8_t, reserved, 8180)

#define REPLIQO_TASK_INFO_FIELDS(FIELD, ARRAY) \
  FIELD(int32_t, stat) /* xl::TaskState */     \
  FIELD(int32_t, fail_code)                    \
  ARRAY(wchar_t, szFilename, 260)              \
  ARRAY(wchar_t, szReserved0, 260)             \
  FIELD(int64_t, nTotalSize)                   \
  FIELD(int64_t, nTotalDownload)               \
  FIELD(float, fPercent) /* 0..1 */            \
  FIELD(int32_t, nReserved0)                   \
  FIELD(int32_t, nSrcTotal)                    \
  FIELD(int32_t, nSrcUsing)                    \
  FIELD(int32_t, nReserved1)                   \
  FIELD(int32_t, nReserved2)                   \
  FIELD(int32_t, nReserved3)                   \
  FIELD(int32_t, nReserved4)                   \
  FIELD(int64_t, nReserved5)                   \
  FIELD(int64_t, nDonationP2P)                 \
  FIELD(int64_t, nReserved6)                   \
  FIELD(int64_t, nDonationOrgin)               \
  FIELD(int64_t, nDonationP2S)                 \
  FIELD(int64_t, nReserved7)                   \
  FIELD(int64_t, nReserved8)                   \
  FIELD(int32_t, nSpeed) /* bytes per second */ \
  FIELD(int32_t, nSpeedP2S)                    \
  FIELD(int32_t, nSpeedP2P)                    \
  FIELD(uint8_t, bIsOriginUsable)              \
  FIELD(float, fHashPercent)                   \
  FIELD(int32_t, IsCreatingFile)               \
  ARRAY(uint8_t, reserved, 256)

namespace taskrec {

static_assert(sizeof(wchar_t) == 2, "text fields are UTF-16 units");

#define REPLIQO_TASK_MEMBER(type, name) type name;
#define REPLIQO_TASK_ARRAY_MEMBER(type, name, count) type name[count];
#pragma pack(push, 1)
struct TaskParam {
  REPLIQO_TASK_PARAM_FIELDS(REPLIQO_TASK_MEMBER, REPLIQO_TASK_ARRAY_MEMBER)
};
struct TaskInfo {
  REPLIQO_TASK_INFO_FIELDS(REPLIQO_TASK_MEMBER, REPLIQO_TASK_ARRAY_MEMBER)
};
#pragma pack(pop)
#undef REPLIQO_TASK_MEMBER
#undef REPLIQO_TASK_ARRAY_MEMBER

// One field as the updater defines it: its name and its size in bytes, in record order.
struct FieldSpec {
  const char* name;
  size_t size;
};
#define REPLIQO_TASK_SPEC(type, name) {#name, sizeof(type)},
#define REPLIQO_TASK_ARRAY_SPEC(type, name, count) {#name, sizeof(type) * (count)},
inline constexpr FieldSpec kParamFields[] = {REPLIQO_TASK_PARAM_FIELDS(REPLIQO_TASK_SPEC, REPLIQO_TASK_ARRAY_SPEC)};
inline constexpr FieldSpec kInfoFields[] = {REPLIQO_TASK_INFO_FIELDS(REPLIQO_TASK_SPEC, REPLIQO_TASK_ARRAY_SPEC)};
#undef REPLIQO_TASK_SPEC
#undef REPLIQO_TASK_ARRAY_SPEC

// The records' sizes, and the blocks the updater reserves for them (the rest stays unused).
constexpr size_t kParamSize = 26564, kParamBlock = 27000;
constexpr size_t kInfoSize = 1429, kInfoBlock = 1500;

// Where a field of the table starts when every field follows the one before without a gap.
template <size_t N>
constexpr size_t TableOffset(const FieldSpec (&fields)[N], const char* name) {
  size_t offset = 0;
  for (const FieldSpec& f : fields) {
    const char *a = f.name, *b = name;
    while (*a && *a == *b) ++a, ++b;
    if (*a == *b) return offset;
    offset += f.size;
  }
  return static_cast<size_t>(-1);
}

// The layout checks: each member of the packed structures sits where the table puts it, and the
// records have the sizes the caller lays out.
#define REPLIQO_TASK_CHECK(record, table, name) \
  static_assert(offsetof(record, name) == TableOffset(table, #name), #record "::" #name " is not packed");
#define REPLIQO_PARAM_CHECK(type, name, ...) REPLIQO_TASK_CHECK(TaskParam, kParamFields, name)
#define REPLIQO_INFO_CHECK(type, name, ...) REPLIQO_TASK_CHECK(TaskInfo, kInfoFields, name)
REPLIQO_TASK_PARAM_FIELDS(REPLIQO_PARAM_CHECK, REPLIQO_PARAM_CHECK)
REPLIQO_TASK_INFO_FIELDS(REPLIQO_INFO_CHECK, REPLIQO_INFO_CHECK)
#undef REPLIQO_TASK_CHECK
#undef REPLIQO_PARAM_CHECK
#undef REPLIQO_INFO_CHECK
static_assert(sizeof(TaskParam) == kParamSize && sizeof(TaskParam) <= kParamBlock, "");
static_assert(sizeof(TaskInfo) == kInfoSize && sizeof(TaskInfo) <= kInfoBlock, "");

}  // namespace taskrec
