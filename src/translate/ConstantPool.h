// Constant-pool lookups by index on a class model, and the Object Pascal identifier rules for names
// read from the pool.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "classfile/ClassModel.h"

namespace brastok {

// The text of a Utf8 entry, decoded from the JVM's modified UTF-8; empty for any other entry.
std::string DecodeUtf8Entry(const TCp_Info& entry);
// The same text as a view: of the entry's own bytes when they are all ASCII (most are), else of
// `scratch`, into which the text is decoded.
std::string_view Utf8EntryView(const TCp_Info& entry, std::string& scratch);
// The decoded text of the Utf8 entry at `index` (empty past the pool or for another kind).
std::string GetUtf8Text(const TClassFile& model, uint32_t index);
// The text an entry names: a Class entry's name (one step, counting an unrecognised pool tag as the
// class-file parser met it), a Utf8 entry's text, else empty.
std::string GetConstantName(const TClassFile& model, uint32_t index);
// GetConstantName without surrounding blanks.
std::string GetClassNameAt(const TClassFile& model, uint32_t index);
std::string GetThisClassName(const TClassFile& model);
std::string GetSuperClassName(const TClassFile& model);

// `name` as Pascal takes it where a reserved word would stand: "a" + name for a parameter, "&" +
// name for a member; other names as they are.
std::string EscapeReservedWord(const std::string& name, bool forParameter);
inline std::string EscapeMemberName(const std::string& name) { return EscapeReservedWord(name, false); }
// A member's name from its Utf8 entry, as the unit declares it: "<clinit>" read as "<init>", "$" as
// "_"; empty for a name that is no Pascal identifier (Kotlin's "box-impl") or that looks like a
// descriptor.
std::string MemberNameFromEntry(const TCp_Info& entry);

}  // namespace brastok
