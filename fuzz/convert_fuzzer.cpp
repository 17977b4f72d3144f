// Fuzz target: an arbitrary byte string as a class file, through Convert and the unit writer.
// The first byte chooses the options (one bit each) and whether the class is written on its own or
// merged with a second converter over the rest of the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "classfile/JavaClassFile.h"

using brastok::TJavaClassFile;

namespace {

void ApplyOptions(TJavaClassFile& c, uint8_t bits) {
  c.SetIsGetNoAccessForClass(bits & 0x01);
  c.SetIsGetNoAccessForItem(bits & 0x02);
  c.SetIsAutoAddDefineANDROID(bits & 0x04);
  c.SetIsJavaInstanceJI(bits & 0x08);
  c.SetIsAutoAddRegisterTypes(bits & 0x10);
  c.SetIsAutoAddTypeSignatures(bits & 0x20);
  c.SetIsUsesSuperClass(bits & 0x40);
  c.SetRenameDuplicateClassNameTo_NNN(bits & 0x80);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t options = data[0];
  const bool merged = data[1] & 0x01;
  const std::string_view classFile(reinterpret_cast<const char*>(data + 2), size - 2);

  TJavaClassFile first;
  ApplyOptions(first, options);
  first.SetMultiMode(merged);
  const std::string result = first.ConvertData(classFile, "fuzz/Input.class", "fuzz");
  if (!merged) return 0;

  // Merged: the same class twice plus an empty place, as a run lays them out.
  TJavaClassFile second;
  ApplyOptions(second, static_cast<uint8_t>(~options));
  second.SetMultiMode(true);
  second.ConvertData(classFile, "fuzz/sub/Input.class", "fuzz");
  std::string jarName = "fuzz/input.jar";
  const brastok::TJavaClassFileList list{&first, nullptr, &second};
  const std::string unit = TJavaClassFile::ConvertToDelphiUnits(list, jarName);
  return unit.empty() && !result.empty() ? 1 : 0;
}
