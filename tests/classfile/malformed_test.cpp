// Real class files cut short or with bytes changed. A cut file is no class file when the magic
// number is not whole, and otherwise a truncated class file: the error names the item of the outline
// that the cut goes through and its offset. A changed file either parses or is truncated; a change
// inside an attribute's body always parses. Nothing ever stores more rows than a count claims.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/TestClass.h"
#include "support/ClassFileBuilder.h"
#include "support/ClassfileTestSupport.h"
#include "support/Fixtures.h"

namespace brastok {

using testing::TestClass;
namespace {

using testing::Bytes;
using testing::ClassFileBuilder;
using testing::ModelDump;
using J = TestClass;

std::unique_ptr<J> Parse(const std::string& data) {
  auto converter = std::make_unique<J>();
  converter->options.MultiMode = true;
  EXPECT_NO_THROW(converter->ConvertData(data, "Test.class", ""));
  return converter;
}

// The message of the truncation error that converting `data` raises: empty when it parses. Any other
// exception fails the test.
std::string TruncationOf(J& converter, std::string_view data) {
  converter.options.MultiMode = true;
  try {
    converter.ConvertData(data, "Test.class", "");
  } catch (const TruncatedClassFileError& e) {
    return e.what();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "threw " << e.what();
  }
  return {};
}

// ---- Where things are in a well-formed class file ------------------------------------------------

struct Span {
  int64_t start, end;
};

// An item of the outline: `size` bytes at `start` that must be there before it is read. An item read
// in steps (a pool entry's tag, then its length, then its text) is one entry per step.
struct OutlineItem {
  int64_t start, size;
  std::string what;
};

// Offsets of the items of a well-formed class file, found by walking it with the format's rules.
struct Layout {
  int64_t poolEnd = 0;
  std::vector<int64_t> tags;  // offset of every pool entry's tag, in pool order
  int64_t interfacesCount = 0, fieldsCount = 0, methodsCount = 0, attributesCount = 0;
  std::vector<Span> fields, methods, attributes;
  std::vector<OutlineItem> outline;  // in file order
  std::vector<Span> bodies;          // of the attributes of the class and of its members
  // Offsets of numbers worth corrupting.
  std::vector<int64_t> utf8Lengths, attributeLengths, codeLengths, handlerCounts, innerCounts, rowCounts;

  // The item of the outline that a cut after n bytes goes through; null when the outline is whole.
  const OutlineItem* CutItem(int64_t n) const {
    for (const OutlineItem& item : outline) {
      if (item.start + item.size > n) return &item;
    }
    return nullptr;
  }
  bool InAttributeBody(int64_t offset) const {
    for (const Span& body : bodies) {
      if (offset >= body.start && offset < body.end) return true;
    }
    return false;
  }

  explicit Layout(const std::string& data) : d(data) {
    outline.push_back({4, 6, "version and constant pool count"});
    int64_t p = 8;
    const uint32_t count = U2(p);
    p += 2;
    for (uint32_t i = 1; i < count; ++i) {
      tags.push_back(p);
      const std::string entry =
          "constant pool entry " + std::to_string(i) + " of " + std::to_string(count - 1);
      outline.push_back({p, 1, entry});
      const int64_t start = p;
      const uint8_t tag = static_cast<uint8_t>(d[p]);
      switch (tag) {
        case 1:
          outline.push_back({p, 3, entry});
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
      if (p - start > 1) outline.push_back({start, p - start, entry});
    }
    poolEnd = p;
    outline.push_back({p, 8, "class header"});
    interfacesCount = p + 6;
    const uint32_t interfaces = U2(interfacesCount);
    outline.push_back(
        {p + 8, 2 * int64_t{interfaces}, "interface table of " + std::to_string(interfaces) + " entries"});
    p = interfacesCount + 2 + 2 * int64_t{interfaces};
    fieldsCount = p;
    p = Members(p, "field", fields);
    methodsCount = p;
    p = Members(p, "method", methods);
    attributesCount = p;
    outline.push_back({p, 2, "class attribute count"});
    p = Attributes(p, "", &attributes);
    EXPECT_EQ(p, static_cast<int64_t>(d.size())) << "the walk ends at the end of the file";
  }

 private:
  uint32_t U2(int64_t p) const { return static_cast<uint8_t>(d[p]) << 8 | static_cast<uint8_t>(d[p + 1]); }
  uint32_t U4(int64_t p) const { return U2(p) << 16 | U2(p + 2); }
  std::string Name(int64_t p) const {
    auto found = utf8.find(U2(p));
    return found == utf8.end() ? "" : found->second;
  }

  int64_t Members(int64_t p, const std::string& kind, std::vector<Span>& spans) {
    outline.push_back({p, 2, kind + " count"});
    const uint32_t count = U2(p);
    p += 2;
    for (uint32_t i = 0; i < count; ++i) {
      const int64_t start = p;
      const std::string member = kind + " " + std::to_string(i + 1);
      outline.push_back({p, 8, member + " of " + std::to_string(count)});
      p = Attributes(p + 6, " of " + member, nullptr);
      spans.push_back({start, p});
    }
    return p;
  }

  // The attribute count at p and the attributes behind it; `owner` is empty for the class's own.
  int64_t Attributes(int64_t p, const std::string& owner, std::vector<Span>* spans) {
    const uint32_t count = U2(p);
    p += 2;
    for (uint32_t i = 0; i < count; ++i) {
      const int64_t start = p;
      const std::string name = Name(p);
      const std::string attribute = std::string(owner.empty() ? "class attribute " : "attribute ") +
                                    std::to_string(i + 1) + " of " + std::to_string(count) + owner;
      outline.push_back({p, 6, attribute});
      outline.push_back({p, 6 + int64_t{U4(p + 2)}, attribute});
      bodies.push_back({p + 6, p + 6 + int64_t{U4(p + 2)}});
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
std::string RowsBeyondCounts(const TClassFile& cf) {
  auto over = [](size_t stored, uint32_t count) { return stored > count; };
  if (cf.ConstantPool.size() != cf.ConstantPoolCount) return "constant pool";
  if (over(cf.Interfaces.size(), cf.InterfacesCount)) return "interfaces";
  if (over(cf.Fields.size(), cf.FieldsCount)) return "fields";
  if (over(cf.Methods.size(), cf.MethodsCount)) return "methods";
  if (over(cf.Attributes.size(), cf.AttributesCount)) return "class attributes";
  auto annotations = [&](const TAttribute_Info_Annotation& t) {
    if (over(t.annotations.size(), t.num_annotations)) return false;
    for (const auto& a : t.annotations)
      if (over(a.element_value_pairs.size(), a.num_element_value_pairs)) return false;
    return true;
  };
  auto attribute = [&](const TAttribute_Info& a) -> std::string {
    if (over(a.Exception_tables.size(), a.Exception_Table_Length)) return "exception table";
    if (over(a.code_attributes.size(), a.code_attributes_count)) return "code attributes";
    if (over(a.exception_index_table.size(), a.number_of_exceptions)) return "exceptions";
    if (over(a.classes.size(), a.number_of_classes)) return "inner classes";
    if (over(a.parameters.size(), a.parameters_count)) return "method parameters";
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

// "class file truncated: <item> at offset <start> needs <size> bytes, <left> left" for a cut after n
// bytes through `item`.
std::string TruncationMessage(const OutlineItem& item, int64_t n) {
  return "class file truncated: " + item.what + " at offset " + std::to_string(item.start) + " needs " +
         std::to_string(item.size) + (item.size == 1 ? " byte, " : " bytes, ") +
         std::to_string(n - item.start) + " left";
}

// Checks the conversion of the first n bytes of a well-formed class file.
void CheckPrefix(const std::string& data, const Layout& layout, int64_t n, std::string& failure) {
  auto fail = [&](const std::string& what) {
    if (failure.empty()) failure = "prefix " + std::to_string(n) + ": " + what;
  };
  J cut;
  const std::string message = TruncationOf(cut, std::string_view(data).substr(0, static_cast<size_t>(n)));
  if (std::string problem = RowsBeyondCounts(cut.ClassFile()); !problem.empty())
    return fail("rows beyond count: " + problem);
  if (n < 4) {
    if (!message.empty()) return fail("a cut magic number is no truncated class file: " + message);
    if (!cut.IsLastNotAClass()) return fail("a cut magic number reads as a class file");
    return;
  }
  if (cut.IsLastNotAClass()) return fail("IsLastNotAClass");
  if ((cut.ClassFile().Major == 0) != (n < 10)) return fail("version text");
  const OutlineItem* item = layout.CutItem(n);
  if (item == nullptr) return fail("the walk found no item of the outline at the cut");
  if (message != TruncationMessage(*item, n)) return fail("message [" + message + "]");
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

TEST(TruncatedClassFile, EveryProperPrefixIsNoClassFileOrNamesWhereItIsCut) {
  for (const RealClass& real : kRealClasses) {
    SCOPED_TRACE(real.what);
    const std::string data = real.bytes();
    ASSERT_GT(data.size(), 100u);
    const Layout layout(data);
    ASSERT_EQ(layout.CutItem(static_cast<int64_t>(data.size())), nullptr)
        << "the outline ends inside the file";
    J whole;
    EXPECT_EQ(TruncationOf(whole, data), "");
    EXPECT_EQ(RowsBeyondCounts(whole.ClassFile()), "");
    EXPECT_FALSE(whole.IsLastNotAClass());
    std::string failure;
    for (int64_t n = 0; n < static_cast<int64_t>(data.size()) && failure.empty(); ++n)
      CheckPrefix(data, layout, n, failure);
    EXPECT_EQ(failure, "") << data.size() << " bytes";
  }
}

// ---- Hand-made outlines ---------------------------------------------------------------------------

// The body of the attribute under test, found again in the built bytes.
const std::string kMarked = "\x7F\x7E\x7D\x7C";

struct MarkedAttribute {
  std::string data;
  int64_t start;  // of the attribute's header
};

// `data` with the marked attribute's declared length set to `length`.
MarkedAttribute WithMarkedLength(std::string data, uint32_t length) {
  const int64_t body = static_cast<int64_t>(data.find(kMarked));
  EXPECT_GE(body, 6);
  for (int i = 0; i < 4; ++i) data[body - 4 + i] = static_cast<char>(length >> (8 * (3 - i)));
  return {data, body - 6};
}

std::string Truncation(const std::string& item, int64_t start, int64_t size, const std::string& data) {
  return TruncationMessage({start, size, item}, static_cast<int64_t>(data.size()));
}

ClassFileBuilder PlainClass() {
  ClassFileBuilder b;
  b.SetClass("p/A", "java/lang/Object", 0x0021);
  return b;
}

TEST(TruncatedClassFile, HandMadeOutlinesThatRunPastTheEnd) {
  struct Result {
    std::string data;
    std::string message;  // empty: the file parses
  };
  struct Case {
    const char* what;
    std::function<Result()> make;
  } cases[] = {
      {"a method's attribute declares more bytes than are left",
       [] {
         ClassFileBuilder b = PlainClass();
         b.AddMethod(0x0001, "m", "()V").attributes.push_back({b.Utf8("Custom"), kMarked});
         const MarkedAttribute m = WithMarkedLength(b.Build(), 100);
         return Result{m.data, Truncation("attribute 1 of 1 of method 1", m.start, 106, m.data)};
       }},
      {"a field's second attribute declares 4 GB",
       [] {
         ClassFileBuilder b = PlainClass();
         auto& field = b.AddField(0x0019, "LIMIT", "I");
         field.attributes.push_back(b.Marker("Synthetic"));
         field.attributes.push_back({b.Utf8("ConstantValue"), kMarked});
         b.AddMethod(0x0001, "m", "()V");
         const MarkedAttribute m = WithMarkedLength(b.Build(), 0xFFFFFFFF);
         return Result{m.data, Truncation("attribute 2 of 2 of field 1", m.start, 0x100000005, m.data)};
       }},
      {"the last class attribute declares one byte more than the file holds",
       [] {
         ClassFileBuilder b = PlainClass();
         b.classAttributes.push_back(b.Marker("Deprecated"));
         b.classAttributes.push_back({b.Utf8("SourceFile"), kMarked});
         const MarkedAttribute m = WithMarkedLength(b.Build(), 5);
         return Result{m.data, Truncation("class attribute 2 of 2", m.start, 11, m.data)};
       }},
      {"the last class attribute ends exactly at the end of the file",
       [] {
         ClassFileBuilder b = PlainClass();
         b.classAttributes.push_back({b.Utf8("SourceFile"), kMarked});
         return Result{b.Build(), ""};
       }},
      {"an attribute's header is cut",
       [] {
         ClassFileBuilder b = PlainClass();
         b.AddMethod(0x0001, "m", "()V").attributes.push_back({b.Utf8("Custom"), kMarked});
         const MarkedAttribute m = WithMarkedLength(b.Build(), 4);
         const std::string cut = m.data.substr(0, static_cast<size_t>(m.start + 4));
         return Result{cut, Truncation("attribute 1 of 1 of method 1", m.start, 6, cut)};
       }},
      {"the second method's header is cut",
       [] {
         ClassFileBuilder b = PlainClass();
         b.AddMethod(0x0001, "a", "()V");
         b.AddMethod(0x0001, "b", "()V");
         const std::string data = b.Build();  // ends with the two methods and the class attribute count
         const int64_t second = static_cast<int64_t>(data.size()) - 2 - 8;
         const std::string cut = data.substr(0, static_cast<size_t>(second + 3));
         return Result{cut, Truncation("method 2 of 2", second, 8, cut)};
       }},
      {"the class attribute count is missing",
       [] {
         const std::string data = PlainClass().Build();
         const std::string cut = data.substr(0, data.size() - 2);
         return Result{cut, Truncation("class attribute count", static_cast<int64_t>(cut.size()), 2, cut)};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result expected = c.make();
    J converter;
    EXPECT_EQ(TruncationOf(converter, expected.data), expected.message);
    EXPECT_FALSE(converter.IsLastNotAClass());
    if (expected.message.empty()) {
      EXPECT_EQ(converter.LastClassName(), "p/A");
    } else {
      EXPECT_EQ(converter.LastClassName(), "");
    }
  }
}

TEST(TruncatedClassFile, AttributeBodyThatFitsIsReadWithZerosPastTheEnd) {
  // The last class attribute claims three inner-class rows and holds one and a half: the file is not
  // truncated, and the second row is completed by zeros.
  ClassFileBuilder b = PlainClass();
  b.classAttributes.push_back({b.Utf8("InnerClasses"), Bytes().U2(3).U2(1).U2(2).U2(3).U2(4).U2(5).str()});
  auto converter = Parse(b.Build());
  const auto& attribute = converter->ClassFile().Attributes.at(0);
  EXPECT_EQ(attribute.number_of_classes, 3);
  ASSERT_EQ(attribute.classes.size(), 2u);
  EXPECT_EQ(attribute.classes[1].inner_class_info_index, 5);
  EXPECT_EQ(attribute.classes[1].outer_class_info_index, 0);
  EXPECT_EQ(attribute.classes[1].inner_name_index, 0);
}

// What a changed number may do to the file.
enum class Outcome {
  kParses,     // the number lies inside an attribute's body, where reading is bounded
  kTruncated,  // the number makes the outline run past the end
  kEither,     // the outline read from there on may or may not fit
};

TEST(CorruptedClassFile, ChosenNumbersChanged) {
  struct Case {
    const char* what;
    std::function<std::vector<int64_t>(const Layout&)> offsets;
    std::vector<uint32_t> values;
    int width;
    Outcome outcome;
  } cases[] = {
      {"pool count",
       [](const Layout&) { return std::vector<int64_t>{8}; },
       {0, 1, 2, 0xFFFF},
       2,
       Outcome::kEither},
      {"a pool tag",
       [](const Layout& l) {
         return std::vector<int64_t>{l.tags.at(1), l.tags.at(l.tags.size() / 2), l.tags.back()};
       },
       {0, 1, 2, 5, 6, 15, 21, 0xFF},
       1,
       Outcome::kEither},
      {"Utf8 length",
       [](const Layout& l) {
         return std::vector<int64_t>{l.utf8Lengths.front(), l.utf8Lengths.back()};
       },
       {0, 0xFFFF},
       2,
       Outcome::kEither},
      {"table count 1",
       [](const Layout& l) {
         return std::vector<int64_t>{l.interfacesCount, l.fieldsCount, l.methodsCount, l.attributesCount};
       },
       {1},
       2,
       Outcome::kEither},
      // Rows of at least two bytes each: more than a file under 64 KB holds.
      {"table counts beyond the file",
       [](const Layout& l) {
         return std::vector<int64_t>{l.interfacesCount, l.fieldsCount, l.methodsCount, l.attributesCount};
       },
       {0x8000, 0xFFFF},
       2,
       Outcome::kTruncated},
      {"attribute length",
       [](const Layout& l) {
         return std::vector<int64_t>{l.attributeLengths.front(),
                                     l.attributeLengths[l.attributeLengths.size() / 2],
                                     l.attributeLengths.back()};
       },
       {0, 1},
       4,
       Outcome::kEither},
      {"attribute length beyond the file",
       [](const Layout& l) {
         return std::vector<int64_t>{l.attributeLengths.front(),
                                     l.attributeLengths[l.attributeLengths.size() / 2],
                                     l.attributeLengths.back()};
       },
       {0x7FFFFFFF, 0xFFFFFFFF},
       4,
       Outcome::kTruncated},
      {"code length",
       [](const Layout& l) { return l.codeLengths; },
       {0, 0xFFFF, 0x10000, 0xFFFFFFFF},
       4,
       Outcome::kParses},
      {"exception table length",
       [](const Layout& l) { return l.handlerCounts; },
       {1, 0xFFFF},
       2,
       Outcome::kParses},
      {"inner attribute count",
       [](const Layout& l) { return l.innerCounts; },
       {0, 0xFFFF},
       2,
       Outcome::kParses},
      {"line and local-variable row counts",
       [](const Layout& l) { return l.rowCounts; },
       {0, 0xFFFF},
       2,
       Outcome::kParses},
  };
  std::vector<const RealClass*> all;
  for (const RealClass& real : kRealClasses) all.push_back(&real);
  for (const RealClass& real : kBigClasses) all.push_back(&real);
  for (const RealClass* real : all) {
    const std::string data = real->bytes();
    ASSERT_LT(data.size(), 0x10000u) << real->what;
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
          J converter;
          const std::string truncation = TruncationOf(converter, changed);
          if (c.outcome == Outcome::kParses) {
            EXPECT_EQ(truncation, "");
          } else if (c.outcome == Outcome::kTruncated) {
            EXPECT_EQ(truncation.rfind("class file truncated: ", 0), 0u);
          }
          const TClassFile& cf = converter.ClassFile();
          EXPECT_FALSE(converter.IsLastNotAClass());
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
  // Tag 2 in place of an entry's tag: the entries before it stay, those after it are empty. The class
  // header and the tables are then read from the rest of the pool, which may or may not fit.
  const std::string data = testing::ReadFileBytes(testing::CompiledClass("classes-17", "org/sample/Counter"));
  const Layout layout(data);
  auto full = Parse(data);
  const size_t k = layout.tags.size() / 2;
  std::string changed = data;
  changed[layout.tags[k]] = 2;
  J converter;
  const std::string truncation = TruncationOf(converter, changed);
  EXPECT_TRUE(truncation.empty() || truncation.rfind("class file truncated: ", 0) == 0) << truncation;
  const auto& pool = converter.ClassFile().ConstantPool;
  const auto& original = full->ClassFile().ConstantPool;
  EXPECT_EQ(converter.ClassFile().UnknownPoolTagCount, 1);
  ASSERT_EQ(pool.size(), original.size());
  // Pool indexes of the entries: two-slot entries skip one.
  size_t index = 1;
  for (size_t i = 0; i < k; ++i) index += (original[index].Tag == 5 || original[index].Tag == 6) ? 2 : 1;
  for (size_t i = 0; i < index; ++i) EXPECT_EQ(ModelDump::Entry(pool[i]), ModelDump::Entry(original[i])) << i;
  EXPECT_EQ(pool[index].Tag, 2);
  EXPECT_EQ(pool[index].Info, (std::vector<uint8_t>{0, 0}));
  for (size_t i = index + 1; i < pool.size(); ++i) EXPECT_EQ(pool[i].Tag, 0) << i;
  // The tag byte and the one after it form the access flags.
  EXPECT_EQ(converter.ClassFile().AccessFlags, 2 << 8 | static_cast<uint8_t>(data[layout.tags[k] + 1]));
}

TEST(CorruptedClassFile, EveryByteInvertedInASmallClass) {
  for (const char* set : {"classes-8", "classes-17"}) {
    SCOPED_TRACE(set);
    const std::string data = testing::ReadFileBytes(testing::CompiledClass(set, "org/sample/Counter"));
    ASSERT_FALSE(data.empty());
    const Layout layout(data);
    size_t parsed = 0, truncated = 0;
    for (size_t i = 0; i < data.size(); ++i) {
      for (unsigned char mask : {0xFF, 0x80, 0x01}) {
        std::string changed = data;
        changed[i] = static_cast<char>(changed[i] ^ mask);
        J converter;
        const std::string truncation = TruncationOf(converter, changed);
        const std::string where = "byte " + std::to_string(i) + " ^ " + std::to_string(mask);
        ASSERT_EQ(RowsBeyondCounts(converter.ClassFile()), "") << where;
        if (truncation.empty()) {
          ++parsed;
        } else {
          ++truncated;
          ASSERT_EQ(truncation.rfind("class file truncated: ", 0), 0u) << where;
          ASSERT_FALSE(layout.InAttributeBody(static_cast<int64_t>(i))) << where << ": " << truncation;
        }
      }
    }
    // Both outcomes occur: the flips in the outline are not all harmless.
    EXPECT_GT(parsed, 0u);
    EXPECT_GT(truncated, 0u);
  }
}

}  // namespace
}  // namespace brastok
