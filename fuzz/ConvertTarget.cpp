#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzTargets.h"
#include "classfile/JavaClassFile.h"

namespace brastok::fuzz {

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

void ConvertOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return;
  const uint8_t options = data[0];
  const bool merged = data[1] & 0x01;
  const std::string_view classFile(reinterpret_cast<const char*>(data + 2), size - 2);

  TJavaClassFile first;
  ApplyOptions(first, options);
  first.SetMultiMode(merged);
  const std::string result = first.ConvertData(classFile, "fuzz/Input.class", "fuzz");
  if (!merged) return;

  // Merged: the same class twice around an empty place, as a run lays out a failed file.
  TJavaClassFile second;
  ApplyOptions(second, static_cast<uint8_t>(~options));
  second.SetMultiMode(true);
  second.ConvertData(classFile, "fuzz/sub/Input.class", "fuzz");
  std::string jarName = "fuzz/input.jar";
  const TJavaClassFileList list{&first, nullptr, &second};
  const std::string unit = TJavaClassFile::ConvertToDelphiUnits(list, jarName);
  if (unit.empty() && !result.empty()) std::abort();
}

}  // namespace brastok::fuzz
