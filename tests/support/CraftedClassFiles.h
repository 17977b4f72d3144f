// Class files whose 16-bit counts nest into demands far beyond the file: a Code attribute claiming
// 65,535 inner tables of 65,535 rows, short Code attributes whose inner tables claim to run to the end
// of the data, counts at the very end of the data, tens of thousands of empty attributes, annotation
// tables claiming 65,535 × 65,535 pairs. Shared by the test that counts the parser's heap and the one
// that runs the command line on these files under a process memory limit.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "support/ClassFileBuilder.h"

namespace brastok::testing::crafted {

constexpr uint16_t kMany = 0xFFFF;

// Constant-pool indexes of the crafted header below.
constexpr uint16_t kCode = 1, kLocalVariables = 2, kLineNumbers = 3, kStackMap = 4, kAnnotations = 5,
                   kName = 6, kDescriptor = 7;

// A public class named "m" (extending itself: any Class entry will do), up to and including the
// counts that precede the methods: a pool with the names the attributes use, no interfaces, no fields.
inline Bytes Header() {
  Bytes out;
  out.U4(0xCAFEBABE).U2(0).U2(52).U2(10);
  for (const char* text : {"Code", "LocalVariableTable", "LineNumberTable", "StackMapTable",
                           "RuntimeVisibleAnnotations", "m", "()V"})
    out.U1(1).U2(static_cast<uint32_t>(std::strlen(text))).Raw(text);
  out.U1(7).U2(kName).U1(7).U2(kName);  // #8, #9: this and super
  out.U2(0x0021).U2(8).U2(9).U2(0);     // access, this, super, no interfaces
  out.U2(0);                            // no fields
  return out;
}

// One method with one Code attribute that claims 65,535 inner attributes, of which `inners` are
// there, each a local-variable table claiming 65,535 rows but holding none. Taken at their word the
// counts ask for tens of gigabytes; 37,000 inners make a file of about 300 KB.
inline std::string NestedCodeCounts(uint32_t inners) {
  Bytes out = Header();
  Bytes code;
  code.U2(1).U2(1).U4(0).U2(0).U2(kMany);  // max stack, max locals, no bytecode, no handlers
  for (uint32_t i = 0; i < inners; ++i) code.U2(kLocalVariables).U4(2).U2(kMany);
  out.U2(1).U2(0x0001).U2(kName).U2(kDescriptor).U2(1);
  out.U2(kCode).U4(static_cast<uint32_t>(code.size())).Raw(code.str());
  out.U2(0);  // no class attributes
  return out.str();
}

// One method with `count` short Code attributes in a row, each with one inner table (alternately a
// stack map and a local-variable table) whose declared length and row count run to the end of the
// data. Every Code attribute is left by its own length, so the next one starts inside the rows of the
// previous one: rows bounded only by the end of the data would store the rest of the file again for
// every attribute.
inline std::string ShortCodeAttributesInARow(uint32_t count) {
  Bytes out = Header();
  out.U2(1).U2(0x0001).U2(kName).U2(kDescriptor).U2(count);
  for (uint32_t i = 0; i < count; ++i) {
    out.U2(kCode).U4(20);                // 20 bytes of body
    out.U2(1).U2(1).U4(0).U2(0).U2(1);  // no bytecode, no handlers, one inner attribute
    out.U2(i % 2 ? kLocalVariables : kStackMap).U4(0x7FFFFFFF).U2(kMany);
  }
  out.U2(0);
  return out.str();
}

// The class ends right after a count of 65,535 interfaces (0), fields (1), methods (2) or class
// attributes (3); the counts before it are zero.
inline std::string CountAtTheEnd(int countsBefore) {
  std::string data = Header().str();
  data.resize(data.size() - 4);  // the header ends with the interface and field counts
  Bytes tail;
  for (int i = 0; i < countsBefore; ++i) tail.U2(0);
  tail.U2(kMany);
  return data + tail.str();
}

// 65,535 methods claimed; each method that is there claims 65,535 attributes, and `attributes`
// zero-length attributes follow in all (six bytes each in the file, a whole attribute record each in
// the model). Beyond 65,535 the attributes fill further whole methods; the data ends inside the last.
inline std::string ManyEmptyAttributes(uint32_t attributes) {
  Bytes out = Header();
  out.U2(kMany);
  for (uint32_t left = attributes; left > 0;) {
    out.U2(0x0001).U2(kName).U2(kDescriptor).U2(kMany);
    const uint32_t here = left < kMany ? left : kMany;
    for (uint32_t i = 0; i < here; ++i) out.U2(kLineNumbers).U4(0);
    left -= here;
  }
  return out.str();
}

// No methods; `tables` class attributes, each a short annotation table claiming 65,535 annotations
// of 65,535 pairs, whose three annotations of ten string-constant pairs run on into the next
// attribute's bytes.
inline std::string AnnotationTables(uint32_t tables) {
  Bytes out = Header();
  out.U2(0).U2(tables);
  for (uint32_t t = 0; t < tables; ++t) {
    Bytes body;
    body.U2(kMany);
    for (int a = 0; a < 3; ++a) {
      body.U2(kName).U2(kMany);
      for (int p = 0; p < 10; ++p) body.U2(kName).U1('s').U2(kName);
    }
    out.U2(kAnnotations).U4(static_cast<uint32_t>(body.size())).Raw(body.str());
  }
  return out.str();
}

}  // namespace brastok::testing::crafted
