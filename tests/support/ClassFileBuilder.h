// ClassFileBuilder: writes class files byte by byte for tests that need shapes javac cannot make
// (names with hyphens, broken counts, unknown tags, truncated tables).
//
//   ClassFileBuilder b;
//   b.SetClass("com/example/Foo", "java/lang/Object", 0x0021);
//   b.AddMethod(0x0001, "box-impl", "()I");
//   std::string bytes = b.Build();
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace brastok::testing {

// Big-endian byte sink.
class Bytes {
 public:
  Bytes& U1(uint32_t v) {
    data_.push_back(static_cast<char>(v & 0xFF));
    return *this;
  }
  Bytes& U2(uint32_t v) { return U1(v >> 8).U1(v); }
  Bytes& U4(uint32_t v) { return U2(v >> 16).U2(v); }
  Bytes& Raw(const std::string& s) {
    data_ += s;
    return *this;
  }
  const std::string& str() const { return data_; }
  size_t size() const { return data_.size(); }

 private:
  std::string data_;
};

class ClassFileBuilder {
 public:
  struct Attribute {
    uint16_t nameIndex;
    std::string body;  // the attribute's bytes after its length field
  };
  struct LocalVariable {
    std::string name;
    std::string descriptor;
    uint16_t slot;
  };
  struct Member {
    uint16_t access;
    uint16_t nameIndex;
    uint16_t descriptorIndex;
    std::vector<Attribute> attributes;
  };

  uint16_t Major = 52;
  uint16_t Minor = 0;

  // Constant-pool entries; each returns the entry's index (equal texts share an entry).
  uint16_t Utf8(const std::string& text) {
    auto found = utf8_.find(text);
    if (found != utf8_.end()) return found->second;
    Bytes b;
    b.U1(1).U2(static_cast<uint32_t>(text.size())).Raw(text);
    return utf8_[text] = AddRawEntry(b.str());
  }
  uint16_t Class(const std::string& internalName) {
    const uint16_t name = Utf8(internalName);
    Bytes b;
    b.U1(7).U2(name);
    return AddRawEntry(b.str());
  }
  // Any entry as raw bytes (tag included); `slotCount` is 2 for Long and Double.
  uint16_t AddRawEntry(const std::string& bytes, int slotCount = 1) {
    const uint16_t index = next_;
    pool_.Raw(bytes);
    next_ = static_cast<uint16_t>(next_ + slotCount);
    return index;
  }

  void SetClass(const std::string& thisClass, const std::string& superClass, uint16_t access) {
    access_ = access;
    this_ = Class(thisClass);
    super_ = superClass.empty() ? 0 : Class(superClass);
  }
  void AddInterface(const std::string& name) { interfaces_.push_back(Class(name)); }

  Member& AddField(uint16_t access, const std::string& name, const std::string& descriptor) {
    fields_.push_back({access, Utf8(name), Utf8(descriptor), {}});
    return fields_.back();
  }
  Member& AddMethod(uint16_t access, const std::string& name, const std::string& descriptor) {
    methods_.push_back({access, Utf8(name), Utf8(descriptor), {}});
    return methods_.back();
  }

  // A Code attribute (empty bytecode) holding one LocalVariableTable with the given rows.
  Attribute CodeWithLocals(const std::vector<LocalVariable>& locals) {
    Bytes lvt;
    lvt.U2(static_cast<uint32_t>(locals.size()));
    for (const LocalVariable& l : locals) lvt.U2(0).U2(1).U2(Utf8(l.name)).U2(Utf8(l.descriptor)).U2(l.slot);
    Bytes code;
    code.U2(1).U2(8).U4(1).U1(0xB1);  // max_stack, max_locals, code_length, return
    code.U2(0);                       // exception table
    code.U2(1).U2(Utf8("LocalVariableTable")).U4(static_cast<uint32_t>(lvt.size())).Raw(lvt.str());
    return {Utf8("Code"), code.str()};
  }
  Attribute Marker(const std::string& name) { return {Utf8(name), {}}; }

  std::string Build() const {
    Bytes out;
    out.U4(0xCAFEBABE).U2(Minor).U2(Major);
    out.U2(next_).Raw(pool_.str());
    out.U2(access_).U2(this_).U2(super_);
    out.U2(static_cast<uint32_t>(interfaces_.size()));
    for (uint16_t i : interfaces_) out.U2(i);
    WriteMembers(out, fields_);
    WriteMembers(out, methods_);
    out.U2(static_cast<uint32_t>(classAttributes.size()));
    for (const Attribute& a : classAttributes) WriteAttribute(out, a);
    return out.str();
  }

  std::vector<Attribute> classAttributes;

 private:
  static void WriteAttribute(Bytes& out, const Attribute& a) {
    out.U2(a.nameIndex).U4(static_cast<uint32_t>(a.body.size())).Raw(a.body);
  }
  static void WriteMembers(Bytes& out, const std::vector<Member>& members) {
    out.U2(static_cast<uint32_t>(members.size()));
    for (const Member& m : members) {
      out.U2(m.access).U2(m.nameIndex).U2(m.descriptorIndex).U2(static_cast<uint32_t>(m.attributes.size()));
      for (const Attribute& a : m.attributes) WriteAttribute(out, a);
    }
  }

  Bytes pool_;
  uint16_t next_ = 1;
  std::map<std::string, uint16_t> utf8_;
  uint16_t access_ = 0x0021;
  uint16_t this_ = 0;
  uint16_t super_ = 0;
  std::vector<uint16_t> interfaces_;
  std::vector<Member> fields_;
  std::vector<Member> methods_;
};

}  // namespace brastok::testing
