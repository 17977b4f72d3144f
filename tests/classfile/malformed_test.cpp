// Real class files cut short or with bytes changed: the parser never fails, never stores more rows
// than a count claims, and a cut file reads as the bytes that are there followed by zeros.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "classfile/JavaClassFile.h"
#include "support/ClassfileTestSupport.h"
#include "support/Fixtures.h"

namespace brastok {
namespace {

using testing::ModelDump;
using J = TJavaClassFile;

std::unique_ptr<J> Parse(const std::string& data) {
  auto converter = std::make_unique<J>();
  converter->SetMultiMode(true);
  EXPECT_NO_THROW(converter->ConvertData(data, "Test.class", ""));
  return converter;
}

// ---- Where things are in a well-formed class file ------------------------------------------------

struct Span {
  int64_t start, end;
};

// Offsets of the items of a well-formed class file, found by walking it with the format's rules.
struct Layout {
  int64_t poolEnd = 0;
  std::vector<int64_t> tags;  // offset of every pool entry's tag, in pool order
  int64_t interfacesCount = 0, fieldsCount = 0, methodsCount = 0, attributesCount = 0;
  std::vector<Span> fields, methods, attributes;
  // Offsets of numbers worth corrupting.
  std::vector<int64_t> utf8Lengths, attributeLengths, codeLengths, handlerCounts, innerCounts, rowCounts;

  // Zero bytes enough to complete, behind the first n bytes, the pool entry that the cut goes through.
  size_t PaddingFor(const std::string& data, int64_t n) const {
    const size_t spare = 16;
    auto cutEntry = std::upper_bound(tags.begin(), tags.end(), n - 1);
    if (cutEntry == tags.begin()) return spare;
    const int64_t tag = *(cutEntry - 1);
    if (data[tag] != 1) return spare;
    // A Utf8 entry: its length may itself be cut, and then reads as its present byte and a zero.
    const int64_t length = (tag + 1 < n ? static_cast<uint8_t>(data[tag + 1]) << 8 : 0) |
                           (tag + 2 < n ? static_cast<uint8_t>(data[tag + 2]) : 0);
    return static_cast<size_t>(std::max<int64_t>(0, tag + 3 + length - n)) + spare;
  }

  explicit Layout(const std::string& data) : d(data) {
    int64_t p = 8;
    const uint32_t count = U2(p);
    p += 2;
    for (uint32_t i = 1; i < count; ++i) {
      tags.push_back(p);
      const uint8_t tag = static_cast<uint8_t>(d[p]);
      switch (tag) {
        case 1:
          utf8Lengths.push_back(p + 1);
          utf8[i] = d.substr(p + 3, U2(p + 1));
          p += 3 + U2(p + 1);
          break;
        case 3:
        case 4:
        case 9:
        case 10:
        case 11:
        case 12:
        case 17:
        case 18:
          p += 5;
          break;
        case 5:
        case 6:
          p += 9;
          ++i;
          break;
        case 7:
        case 8:
        case 16:
        case 19:
        case 20:
          p += 3;
          break;
        case 15:
          p += 4;
          break;
        default:
          ADD_FAILURE() << "tag " << int{tag} << " at " << p;
          return;
      }
    }
    poolEnd = p;
    interfacesCount = p + 6;
    p = interfacesCount + 2 + 2 * int64_t{U2(interfacesCount)};
    fieldsCount = p;
    p = Members(p, fields);
    methodsCount = p;
    p = Members(p, methods);
    attributesCount = p;
    p = Attributes(p, &attributes);
    EXPECT_EQ(p, static_cast<int64_t>(d.size())) << "the walk ends at the end of the file";
  }

 private:
  uint32_t U2(int64_t p) const { return static_cast<uint8_t>(d[p]) << 8 | static_cast<uint8_t>(d[p + 1]); }
  uint32_t U4(int64_t p) const { return U2(p) << 16 | U2(p + 2); }
  std::string Name(int64_t p) const {
    auto found = utf8.find(U2(p));
    return found == utf8.end() ? "" : found->second;
  }

  int64_t Members(int64_t p, std::vector<Span>& spans) {
    const uint32_t count = U2(p);
    p += 2;
    for (uint32_t i = 0; i < count; ++i) {
      const int64_t start = p;
      p = Attributes(p + 6, nullptr);
      spans.push_back({start, p});
    }
    return p;
  }

  int64_t Attributes(int64_t p, std::vector<Span>* spans) {
    const uint32_t count = U2(p);
    p += 2;
    for (uint32_t i = 0; i < count; ++i) {
      const int64_t start = p;
      const std::string name = Name(p);
      attributeLengths.push_back(p + 2);
      const int64_t end = p + 6 + U4(p + 2);
      if (name == "Code") {
        codeLengths.push_back(p + 10);
        int64_t q = p + 14 + U4(p + 10);
        handlerCounts.push_back(q);
        q += 2 + 8 * int64_t{U2(q)};
        innerCounts.push_back(q);
        const uint32_t inner = U2(q);
        q += 2;
        for (uint32_t k = 0; k < inner; ++k) {
          const std::string innerName = Name(q);
          if (innerName == "LocalVariableTable" || innerName == "LineNumberTable") rowCounts.push_back(q + 6);
          q += 6 + U4(q + 2);
        }
        EXPECT_EQ(q, end);
      }
      p = end;
      if (spans) spans->push_back({start, p});
    }
    return p;
  }

  const std::string& d;
  std::map<uint32_t, std::string> utf8;
};

// ---- Checks -----------------------------------------------------------------------------------------

// The first table of the model that holds more rows than its count claims, or empty.
std::string RowsBeyondCounts(const J::TClassFile& cf) {
  auto over = [](size_t stored, uint32_t count) { return stored > count; };
  if (cf.ConstantPool.size() != cf.ConstantPoolCount) return "constant pool";
  if (over(cf.Interfaces.size(), cf.InterfacesCount)) return "interfaces";
  if (over(cf.Fields.size(), cf.FieldsCount)) return "fields";
  if (over(cf.Methods.size(), cf.MethodsCount)) return "methods";
  if (over(cf.Attributes.size(), cf.AttributesCount)) return "class attributes";
  auto annotations = [&](const J::TAttribute_Info_Annotation& t) {
    if (over(t.annotations.size(), t.num_annotations)) return false;
    for (const auto& a : t.annotations)
      if (over(a.element_value_pairs.size(), a.num_element_value_pairs)) return false;
    return true;
  };
  auto attribute = [&](const J::TAttribute_Info& a) -> std::string {
    if (over(a.Exception_tables.size(), a.Exception_Table_Length)) return "exception table";
    if (over(a.code_attributes.size(), a.code_attributes_count)) return "code attributes";
    if (over(a.exception_index_table.size(), a.number_of_exceptions)) return "exceptions";
    if (over(a.classes.size(), a.number_of_classes)) return "inner classes";
    if (over(a.debug_extension.size(), a.attribute_length)) return "debug extension";
    if (!a.Code.empty()) return "bytecode stored";
    for (const auto* t :
         {&a.RuntimeVisibleAnnotations, &a.RuntimeInvisibleAnnotations, &a.RuntimeVisibleParameterAnnotations,
          &a.RuntimeInvisibleParameterAnnotations, &a.AnnotationDefaults})
      if (!annotations(*t)) return "annotations";
    for (const auto& c : a.code_attributes) {
      if (over(c.stack_map_frames.size(), c.number_of_entries)) return "stack map frames";
      if (over(c.LineNumberTables.size(), c.line_number_table_length)) return "line numbers";
      if (over(c.LocalVariableTables.size(), c.Local_Variable_Table_Length)) return "local variables";
      if (over(c.LocalVariableTypeTables.size(), c.local_variable_type_table_length))
        return "local variable types";
    }
    return {};
  };
  auto member = [&](const auto& m) -> std::string {
    if (over(m.Attributes.size(), m.Attributes_Count)) return "member attributes";
    for (const auto& a : m.Attributes)
      if (std::string problem = attribute(a); !problem.empty()) return problem;
    return {};
  };
  for (const auto& f : cf.Fields)
    if (std::string problem = member(f); !problem.empty()) return "field " + problem;
  for (const auto& m : cf.Methods)
    if (std::string problem = member(m); !problem.empty()) return "method " + problem;
  for (const auto& a : cf.Attributes)
    if (std::string problem = attribute(a); !problem.empty()) return "class " + problem;
  return {};
}

bool SamePool(const J::TClassFile& a, const J::TClassFile& b) {
  if (a.ConstantPoolCount != b.ConstantPoolCount || a.ConstantPool.size() != b.ConstantPool.size())
    return false;
  for (size_t i = 0; i < a.ConstantPool.size(); ++i)
    if (a.ConstantPool[i].Tag != b.ConstantPool[i].Tag || a.ConstantPool[i].Info != b.ConstantPool[i].Info)
      return false;
  return true;
}

// The big-endian number of `width` bytes at `offset` of the first n bytes of `data`, zeros past n.
uint32_t ZeroPadded(const std::string& data, int64_t n, int64_t offset, int width) {
  uint32_t value = 0;
  for (int i = 0; i < width; ++i)
    value = value << 8 | (offset + i < n ? static_cast<uint8_t>(data[offset + i]) : 0u);
  return value;
}

// A count at `offset` that lies before the cut or straddles it; 0 when it lies behind the cut.
uint32_t CountAt(const std::string& data, int64_t n, int64_t offset) {
  return ZeroPadded(data, n, offset, 2);
}

// Checks the parse of the first n bytes of a well-formed class file against its full parse.
void CheckPrefix(const std::string& data, const Layout& layout, const J& full, int64_t n,
                 std::string& failure) {
  auto fail = [&](const std::string& what) {
    if (failure.empty()) failure = "prefix " + std::to_string(n) + ": " + what;
  };
  const std::string_view prefix = std::string_view(data).substr(0, static_cast<size_t>(n));
  J cut;
  cut.SetMultiMode(true);
  try {
    cut.ConvertData(prefix, "Cut.class", "");
  } catch (const std::exception& e) {
    return fail(std::string("threw ") + e.what());
  }
  const J::TClassFile& cf = cut.ClassFile();
  if (std::string problem = RowsBeyondCounts(cf); !problem.empty())
    return fail("rows beyond count: " + problem);
  if (cf.Magic != ZeroPadded(data, n, 0, 4)) return fail("magic");
  if (cut.IsLastNotAClass() != (n < 4)) return fail("IsLastNotAClass");
  if (n < 4) return;
  if (cf.Minor != ZeroPadded(data, n, 4, 2) || cf.Major != ZeroPadded(data, n, 6, 2)) return fail("version");
  if (cf.ConstantPoolCount != ZeroPadded(data, n, 8, 2)) return fail("pool count");

  if (n < layout.poolEnd) {
    // The pool reads as the prefix followed by zeros; the first zero tag ends it, and then the last
    // byte of the data is read again as the high byte of the access flags.
    J padded;
    padded.SetMultiMode(true);
    padded.ConvertData(std::string(prefix) + std::string(layout.PaddingFor(data, n), '\0'), "Padded.class",
                       "");
    if (!SamePool(cf, padded.ClassFile())) return fail("pool differs from the zero-padded one");
    if (cut.ZeroConstantPoolCount() != padded.ZeroConstantPoolCount()) return fail("ZeroConstantPoolCount");
    const uint16_t access =
        cut.ZeroConstantPoolCount() ? static_cast<uint16_t>(static_cast<uint8_t>(data[n - 1]) << 8) : 0;
    if (cf.AccessFlags != access) return fail("access flags after the pool");
    if (cf.ThisClass || cf.SuperClass || cf.InterfacesCount || cf.FieldsCount || cf.MethodsCount ||
        cf.AttributesCount)
      return fail("header after a cut pool");
    if (!cf.Interfaces.empty() || !cf.Fields.empty() || !cf.Methods.empty() || !cf.Attributes.empty())
      return fail("tables after a cut pool");
    return;
  }

  if (!SamePool(cf, full.ClassFile()) || cut.ZeroConstantPoolCount() != 0)
    return fail("complete pool differs");
  const int64_t p = layout.poolEnd;
  if (cf.AccessFlags != ZeroPadded(data, n, p, 2) || cf.ThisClass != ZeroPadded(data, n, p + 2, 2) ||
      cf.SuperClass != ZeroPadded(data, n, p + 4, 2))
    return fail("class header");
  if (cf.InterfacesCount != CountAt(data, n, layout.interfacesCount)) return fail("interfaces count");
  for (size_t i = 0; i < cf.Interfaces.size(); ++i)
    if (cf.Interfaces[i] != ZeroPadded(data, n, layout.interfacesCount + 2 + 2 * int64_t(i), 2))
      return fail("interface " + std::to_string(i));

  // Tables: the records that end before the cut are as in the full parse, the one the cut goes
  // through is stored (in whatever state), and none behind it. Comparing the record completed last
  // at every cut covers each record at every later cut too, since the bytes it is read from stay.
  auto table = [&](const char* what, uint32_t count, int64_t countOffset, const std::vector<Span>& spans,
                   size_t stored, const std::function<std::string(size_t, bool)>& text) {
    if (count != CountAt(data, n, countOffset)) return fail(std::string(what) + " count");
    size_t begun = 0;
    for (const Span& s : spans) begun += s.start < n;
    if (n < countOffset + 2) begun = 0;
    if (stored != begun)
      return fail(std::string(what) + " stored " + std::to_string(stored) + ", expected " +
                  std::to_string(begun));
    size_t complete = 0;
    while (complete < stored && spans[complete].end <= n) ++complete;
    if (complete > 0 && text(complete - 1, false) != text(complete - 1, true))
      return fail(std::string(what) + " " + std::to_string(complete - 1) + " differs");
  };
  const J::TClassFile& whole = full.ClassFile();
  table("field", cf.FieldsCount, layout.fieldsCount, layout.fields, cf.Fields.size(),
        [&](size_t i, bool f) { return ModelDump::MemberText(f ? whole.Fields[i] : cf.Fields[i]); });
  table("method", cf.MethodsCount, layout.methodsCount, layout.methods, cf.Methods.size(),
        [&](size_t i, bool f) { return ModelDump::MemberText(f ? whole.Methods[i] : cf.Methods[i]); });
  table("class attribute", cf.AttributesCount, layout.attributesCount, layout.attributes,
        cf.Attributes.size(),
        [&](size_t i, bool f) { return ModelDump::Attribute(f ? whole.Attributes[i] : cf.Attributes[i]); });
}

struct RealClass {
  const char* what;
  std::function<std::string()> bytes;
};

std::string JavaBaseClass(const char* name) {
  return testing::JarEntryBytes(testing::JavaBaseJar(), std::string(name) + ".class");
}

const RealClass kRealClasses[] = {
    {"Counter, release 17 (invokedynamic)",
     [] { return testing::ReadFileBytes(testing::CompiledClass("classes-17", "org/sample/Counter")); }},
    {"Counter, release 8",
     [] { return testing::ReadFileBytes(testing::CompiledClass("classes-8", "org/sample/Counter")); }},
    {"annotated method",
     [] {
       return testing::ReadFileBytes(testing::CompiledClass("classes-11", "fixtures/classfile/Annotated"));
     }},
    {"module-info of java.base", [] { return JavaBaseClass("module-info"); }},
    {"java.lang.Thread$State (enum)", [] { return JavaBaseClass("java/lang/Thread$State"); }},
    {"java.util.Optional", [] { return JavaBaseClass("java/util/Optional"); }},
    {"java.lang.Integer", [] { return JavaBaseClass("java/lang/Integer"); }},
    {"java.util.ArrayList", [] { return JavaBaseClass("java/util/ArrayList"); }},
};

// Too big to try every prefix of, but cheap to change a few numbers in.
const RealClass kBigClasses[] = {
    {"java.lang.String", [] { return JavaBaseClass("java/lang/String"); }},
    {"java.util.concurrent.ConcurrentHashMap",
     [] { return JavaBaseClass("java/util/concurrent/ConcurrentHashMap"); }},
};

TEST(TruncatedClassFile, EveryPrefixReadsAsThePresentBytesFollowedByZeros) {
  for (const RealClass& real : kRealClasses) {
    SCOPED_TRACE(real.what);
    const std::string data = real.bytes();
    ASSERT_GT(data.size(), 100u);
    const Layout layout(data);
    auto full = Parse(data);
    ASSERT_EQ(RowsBeyondCounts(full->ClassFile()), "");
    std::string failure;
    for (int64_t n = 0; n <= static_cast<int64_t>(data.size()) && failure.empty(); ++n)
      CheckPrefix(data, layout, *full, n, failure);
    EXPECT_EQ(failure, "") << data.size() << " bytes";
  }
}

TEST(CorruptedClassFile, ChosenNumbersChanged) {
  struct Case {
    const char* what;
    std::function<std::vector<int64_t>(const Layout&)> offsets;
    std::vector<uint32_t> values;
    int width;
  } cases[] = {
      {"pool count", [](const Layout&) { return std::vector<int64_t>{8}; }, {0, 1, 2, 0xFFFF}, 2},
      {"a pool tag",
       [](const Layout& l) {
         return std::vector<int64_t>{l.tags.at(1), l.tags.at(l.tags.size() / 2), l.tags.back()};
       },
       {0, 1, 2, 5, 6, 15, 21, 0xFF},
       1},
      {"Utf8 length",
       [](const Layout& l) {
         return std::vector<int64_t>{l.utf8Lengths.front(), l.utf8Lengths.back()};
       },
       {0, 0xFFFF},
       2},
      {"table counts",
       [](const Layout& l) {
         return std::vector<int64_t>{l.interfacesCount, l.fieldsCount, l.methodsCount, l.attributesCount};
       },
       {1, 0x8000, 0xFFFF},
       2},
      {"attribute length",
       [](const Layout& l) {
         return std::vector<int64_t>{l.attributeLengths.front(),
                                     l.attributeLengths[l.attributeLengths.size() / 2],
                                     l.attributeLengths.back()};
       },
       {0, 1, 0x7FFFFFFF, 0xFFFFFFFF},
       4},
      {"code length", [](const Layout& l) { return l.codeLengths; }, {0, 0xFFFF, 0x10000, 0xFFFFFFFF}, 4},
      {"exception table length", [](const Layout& l) { return l.handlerCounts; }, {1, 0xFFFF}, 2},
      {"inner attribute count", [](const Layout& l) { return l.innerCounts; }, {0, 0xFFFF}, 2},
      {"line and local-variable row counts", [](const Layout& l) { return l.rowCounts; }, {0, 0xFFFF}, 2},
  };
  std::vector<const RealClass*> all;
  for (const RealClass& real : kRealClasses) all.push_back(&real);
  for (const RealClass& real : kBigClasses) all.push_back(&real);
  for (const RealClass* real : all) {
    const std::string data = real->bytes();
    const Layout layout(data);
    auto full = Parse(data);
    for (const Case& c : cases) {
      std::vector<int64_t> offsets = c.offsets(layout);
      if (offsets.size() > 6) offsets.resize(6);
      for (int64_t offset : offsets) {
        for (uint32_t value : c.values) {
          SCOPED_TRACE(std::string(real->what) + ": " + c.what + " at " + std::to_string(offset) +
                       " := " + std::to_string(value));
          std::string changed = data;
          for (int i = 0; i < c.width; ++i)
            changed[offset + i] = static_cast<char>(value >> (8 * (c.width - 1 - i)));
          auto converter = Parse(changed);
          const J::TClassFile& cf = converter->ClassFile();
          EXPECT_FALSE(converter->IsLastNotAClass());
          EXPECT_EQ(RowsBeyondCounts(cf), "");
          // Everything the change comes after is read as before.
          if (offset >= layout.poolEnd) {
            EXPECT_EQ(ModelDump::Pool(cf), ModelDump::Pool(full->ClassFile()));
            for (size_t i = 0; i < layout.methods.size() && layout.methods[i].end <= offset; ++i)
              EXPECT_EQ(ModelDump::MemberText(cf.Methods.at(i)),
                        ModelDump::MemberText(full->ClassFile().Methods[i]));
          }
        }
      }
    }
  }
}

TEST(CorruptedClassFile, UnrecognisedTagInARealPool) {
  // Tag 2 in place of an entry's tag: the entries before it stay, those after it are empty.
  const std::string data = testing::ReadFileBytes(testing::CompiledClass("classes-17", "org/sample/Counter"));
  const Layout layout(data);
  auto full = Parse(data);
  const size_t k = layout.tags.size() / 2;
  std::string changed = data;
  changed[layout.tags[k]] = 2;
  auto converter = Parse(changed);
  const auto& pool = converter->ClassFile().ConstantPool;
  const auto& original = full->ClassFile().ConstantPool;
  EXPECT_EQ(converter->ZeroConstantPoolCount(), 1);
  ASSERT_EQ(pool.size(), original.size());
  // Pool indexes of the entries: two-slot entries skip one.
  size_t index = 1;
  for (size_t i = 0; i < k; ++i) index += (original[index].Tag == 5 || original[index].Tag == 6) ? 2 : 1;
  for (size_t i = 0; i < index; ++i) EXPECT_EQ(ModelDump::Entry(pool[i]), ModelDump::Entry(original[i])) << i;
  EXPECT_EQ(pool[index].Tag, 2);
  EXPECT_EQ(pool[index].Info, (std::vector<uint8_t>{0, 0}));
  for (size_t i = index + 1; i < pool.size(); ++i) EXPECT_EQ(pool[i].Tag, 0) << i;
  // The tag byte and the one after it form the access flags.
  EXPECT_EQ(converter->ClassFile().AccessFlags, 2 << 8 | static_cast<uint8_t>(data[layout.tags[k] + 1]));
}

TEST(CorruptedClassFile, EveryByteInvertedInASmallClass) {
  for (const char* set : {"classes-8", "classes-17"}) {
    SCOPED_TRACE(set);
    const std::string data = testing::ReadFileBytes(testing::CompiledClass(set, "org/sample/Counter"));
    ASSERT_FALSE(data.empty());
    for (size_t i = 0; i < data.size(); ++i) {
      for (unsigned char mask : {0xFF, 0x80, 0x01}) {
        std::string changed = data;
        changed[i] = static_cast<char>(changed[i] ^ mask);
        J converter;
        converter.SetMultiMode(true);
        try {
          converter.ConvertData(changed, "Changed.class", "");
        } catch (const std::exception& e) {
          ADD_FAILURE() << "byte " << i << " ^ " << int{mask} << " threw " << e.what();
          continue;
        }
        const std::string problem = RowsBeyondCounts(converter.ClassFile());
        ASSERT_EQ(problem, "") << "byte " << i << " ^ " << int{mask};
      }
    }
  }
}

}  // namespace
}  // namespace brastok
