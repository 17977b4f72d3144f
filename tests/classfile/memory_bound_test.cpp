// Memory stays proportional to the file on malformed input: counts inside a class file are 16-bit but
// nest, so a file of a few hundred kilobytes could otherwise ask for gigabytes. This program replaces
// the global allocation functions with counting ones and measures the peak of live heap bytes while
// one file is parsed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "support/TestClass.h"
#include "support/CraftedClassFiles.h"

namespace {

std::atomic<size_t> g_live{0};
std::atomic<size_t> g_peak{0};

// Each block carries its size in front, so the unsized delete can account for it.
constexpr size_t kHeader = alignof(std::max_align_t);
// A parser that regresses fails its test with bad_alloc instead of exhausting the machine.
constexpr size_t kLiveCap = size_t{1} << 30;

void* CountedAlloc(size_t size) {
  if (size > kLiveCap || g_live.load() > kLiveCap - size) return nullptr;
  void* block = std::malloc(size + kHeader);
  if (block == nullptr) return nullptr;
  *static_cast<size_t*>(block) = size;
  const size_t live = g_live.fetch_add(size) + size;
  size_t peak = g_peak.load();
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
  return static_cast<char*>(block) + kHeader;
}

void CountedFree(void* p) {
  if (p == nullptr) return;
  char* block = static_cast<char*>(p) - kHeader;
  g_live.fetch_sub(*reinterpret_cast<size_t*>(block));
  std::free(block);
}

}  // namespace

void* operator new(size_t size) {
  if (void* p = CountedAlloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) {
  if (void* p = CountedAlloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, size_t) noexcept { CountedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedFree(p); }

namespace brastok {

using testing::TestClass;
namespace {

namespace crafted = testing::crafted;
using crafted::kMany;

// Peak heap bytes that parsing `data` adds on top of what was live before; the converter is made
// beforehand so that only the parse is measured, and kept alive so that the model counts fully.
struct Measured {
  size_t peak;
  TestClass converter;
};

// `truncation` is the message of the error that the file raises, or empty when it parses.
void ParseMeasured(const std::string& data, Measured& m, const std::string& truncation = "") {
  m.converter.options.MultiMode = true;  // parse only; no unit text
  const size_t before = g_live.load();
  g_peak.store(before);
  std::string raised;
  try {
    m.converter.ConvertData(data, "Crafted.class", "");
  } catch (const TruncatedClassFileError& e) {
    raised = e.what();
  }
  m.peak = g_peak.load() - before;
  EXPECT_EQ(raised, truncation);
  std::printf("  file %zu bytes, peak %zu bytes (%.1f per byte)\n", data.size(), m.peak,
              static_cast<double>(m.peak) / static_cast<double>(data.size()));
}

// The bound the parse must stay in: a small multiple of the file plus a fixed allowance for the
// constant pool array (a 16-bit count of small records) and the odd string.
size_t Bound(const std::string& data) { return 64 * data.size() + (1u << 20); }

TEST(MemoryBound, NestedCountsInsideCodeAttributeStayWithinTheFile) {
  // One Code attribute claiming 65,535 inner tables of 65,535 rows each: tens of gigabytes if taken
  // at their word.
  const uint32_t inners = 37000;
  const std::string data = crafted::NestedCodeCounts(inners);
  ASSERT_GT(data.size(), 250000u);

  Measured m;
  ParseMeasured(data, m);
  EXPECT_LT(m.peak, Bound(data)) << "file " << data.size() << " bytes";

  const auto& cf = m.converter.ClassFile();
  ASSERT_EQ(cf.Methods.size(), 1u);
  ASSERT_EQ(cf.Methods[0].Attributes.size(), 1u);
  const auto& attribute = cf.Methods[0].Attributes[0];
  EXPECT_EQ(attribute.code_attributes_count, kMany);
  ASSERT_EQ(attribute.code_attributes.size(), inners);
  for (const auto& inner : attribute.code_attributes) {
    ASSERT_EQ(inner.Local_Variable_Table_Length, kMany);
    ASSERT_TRUE(inner.LocalVariableTables.empty());
  }
}

TEST(MemoryBound, InnerTablesAreBoundedByTheirCodeAttribute) {
  // Short Code attributes whose inner tables claim to run to the end of the data: bounded only by the
  // data, every attribute would store the rest of the file again, and memory would grow with the
  // square of the file.
  const uint32_t count = 2400;
  const std::string data = crafted::ShortCodeAttributesInARow(count);

  Measured m;
  ParseMeasured(data, m);
  EXPECT_LT(m.peak, Bound(data)) << "file " << data.size() << " bytes";

  const auto& method = m.converter.ClassFile().Methods.at(0);
  ASSERT_EQ(method.Attributes.size(), count);
  for (const auto& a : method.Attributes) {
    ASSERT_EQ(a.code_attributes.size(), 1u);
    EXPECT_EQ(a.code_attributes[0].code_attribute_length, 0x7FFFFFFFu);
    EXPECT_EQ(a.code_attributes[0].number_of_entries + a.code_attributes[0].Local_Variable_Table_Length,
              kMany);
  }
}

TEST(MemoryBound, MemberAndInterfaceCountsAtTheEndOfTheData) {
  // The file is truncated at the first row the count claims; nothing is reserved for the rows that
  // are not there.
  struct Case {
    const char* what;
    int countsBefore;   // how many zero counts precede the huge one
    const char* first;  // the first row claimed, and what it needs
  } cases[] = {
      {"interfaces", 0, "interface table of 65535 entries at offset %zu needs 131070 bytes"},
      {"fields", 1, "field 1 of 65535 at offset %zu needs 8 bytes"},
      {"methods", 2, "method 1 of 65535 at offset %zu needs 8 bytes"},
      {"class attributes", 3, "class attribute 1 of 65535 at offset %zu needs 6 bytes"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const std::string data = crafted::CountAtTheEnd(test.countsBefore);
    char first[128];
    std::snprintf(first, sizeof first, test.first, data.size());

    Measured m;
    ParseMeasured(data, m, std::string("class file truncated: ") + first + ", 0 left");
    EXPECT_LT(m.peak, Bound(data));
    const auto& cf = m.converter.ClassFile();
    const uint16_t counts[] = {cf.InterfacesCount, cf.FieldsCount, cf.MethodsCount, cf.AttributesCount};
    EXPECT_EQ(counts[test.countsBefore], kMany);
    EXPECT_TRUE(cf.Interfaces.empty() && cf.Fields.empty() && cf.Methods.empty() && cf.Attributes.empty());
  }
}

TEST(MemoryBound, ManyEmptyRecordsCostAFixedAmountEach) {
  // 65,535 methods of 65,535 attributes cannot fit, so the file is truncated, but only after as many
  // zero-length attributes as the data holds are read as real records. Each is six bytes in the file
  // and a whole attribute record in the model; the table is sized once from the room left (a table
  // grown by doubling would hold three records' worth at a reallocation, which the bound below does
  // not allow), so the bound here is that per-record cost rather than the general one: still a fixed
  // amount per byte of the file.
  const uint32_t attributes = 33000;  // just past a power of two, where doubling costs most
  const std::string data = crafted::ManyEmptyAttributes(attributes);

  Measured m;
  ParseMeasured(data, m,
                "class file truncated: attribute 33001 of 65535 of method 1 at offset " +
                    std::to_string(data.size()) + " needs 6 bytes, 0 left");
  const size_t perByte = 2 * sizeof(TAttribute_Info) / 6;
  EXPECT_LT(m.peak, perByte * data.size() + (1u << 20)) << "file " << data.size() << " bytes";
  const auto& cf = m.converter.ClassFile();
  EXPECT_EQ(cf.MethodsCount, kMany);
  ASSERT_EQ(cf.Methods.size(), 1u);
  EXPECT_EQ(cf.Methods[0].Attributes_Count, kMany);
  EXPECT_EQ(cf.Methods[0].Attributes.size(), attributes);
}

TEST(MemoryBound, AnnotationTablesClaimingManyPairs) {
  // Short annotation tables claiming 65,535 annotations of 65,535 pairs, with pairs running on into
  // the next attribute's bytes: sized by their counts, the tables would take megabytes each.
  const uint32_t tables = 20;
  const std::string data = crafted::AnnotationTables(tables);

  Measured m;
  ParseMeasured(data, m);
  EXPECT_LT(m.peak, Bound(data)) << "file " << data.size() << " bytes";
  const auto& cf = m.converter.ClassFile();
  ASSERT_EQ(cf.Attributes.size(), tables);
  for (const auto& a : cf.Attributes) {
    const auto& table = a.RuntimeVisibleAnnotations;
    EXPECT_EQ(table.num_annotations, kMany);
    ASSERT_FALSE(table.annotations.empty());
    EXPECT_EQ(table.annotations[0].num_element_value_pairs, kMany);
    EXPECT_EQ(table.annotations[0].type_index, crafted::kName);
  }
}

}  // namespace
}  // namespace brastok
