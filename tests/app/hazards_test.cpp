// Hostile and broken input archives, and unit files that cannot be written, through brastokpas-cli:
// an archive that cannot be read ends the run before any unit is written, while a unit that cannot
// be saved costs only its own class file. Nowhere may a partial unit ("*.part") stay behind.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/CliRunner.h"
#include "support/SanitizerBuild.h"

namespace brastok::testing {
namespace {

using namespace logtext;

// ---- Archive surgery ----------------------------------------------------------------------------
// BuildZip writes no extra fields, comments or data descriptors, so the fixed header layouts below
// are all there is to find.

uint32_t Get16(const std::string& b, size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
uint32_t Get32(const std::string& b, size_t at) { return Get16(b, at) | Get16(b, at + 2) << 16; }
void Set16(std::string& b, size_t at, uint32_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void Set32(std::string& b, size_t at, uint32_t v) {
  Set16(b, at, v & 0xFFFF);
  Set16(b, at + 2, v >> 16);
}

struct EntryLayout {
  size_t central;  // offset of the central directory record
  size_t local;    // offset of the local header
  size_t data;     // offset of the compressed data
  size_t dataSize;
};

struct ZipLayout {
  size_t endRecord;
  size_t centralStart;
  std::vector<EntryLayout> entries;
};

ZipLayout Layout(const std::string& zip) {
  ZipLayout layout;
  layout.endRecord = zip.size() - 22;
  if (Get32(zip, layout.endRecord) != 0x06054b50) throw std::runtime_error("no end record");
  layout.centralStart = Get32(zip, layout.endRecord + 16);
  size_t at = layout.centralStart;
  for (uint32_t i = 0; i < Get16(zip, layout.endRecord + 10); ++i) {
    EntryLayout e;
    e.central = at;
    e.local = Get32(zip, at + 42);
    e.data = e.local + 30 + Get16(zip, e.local + 26) + Get16(zip, e.local + 28);
    e.dataSize = Get32(zip, at + 20);
    layout.entries.push_back(e);
    at += 46 + Get16(zip, at + 28) + Get16(zip, at + 30) + Get16(zip, at + 32);
  }
  return layout;
}

// Sets the general-purpose flags of entry `index` in both of its headers.
void SetFlags(std::string& zip, size_t index, uint32_t flags) {
  const EntryLayout e = Layout(zip).entries.at(index);
  Set16(zip, e.local + 6, flags);
  Set16(zip, e.central + 8, flags);
}

// Makes entry `index` claim an uncompressed size of `size` in both of its headers.
void SetDeclaredSize(std::string& zip, size_t index, uint32_t size) {
  const EntryLayout e = Layout(zip).entries.at(index);
  Set32(zip, e.local + 22, size);
  Set32(zip, e.central + 24, size);
}

// ---- Running the command line with limits -------------------------------------------------------

struct ChildLimits {
  rlim_t fileSizeLimit = RLIM_INFINITY;    // largest file the child may write (SIGXFSZ ignored)
  rlim_t dataLimit = RLIM_INFINITY;        // most data memory the child may take (RLIMIT_DATA)
  bool withoutFileAccessOverride = false;  // root loses its power to write into read-only folders
};

constexpr int kChildSetupFailed = 125;

// Prepares the child between fork and exec; async-signal-safe calls only.
bool ApplyLimits(const ChildLimits& limits) {
  if (limits.fileSizeLimit != RLIM_INFINITY) {
    ::signal(SIGXFSZ, SIG_IGN);  // stays ignored across exec: a write past the limit fails with EFBIG
    const rlimit limit{limits.fileSizeLimit, limits.fileSizeLimit};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
  }
  if (limits.dataLimit != RLIM_INFINITY) {
    const rlimit limit{limits.dataLimit, limits.dataLimit};
    if (::setrlimit(RLIMIT_DATA, &limit) != 0) return false;
  }
  if (limits.withoutFileAccessOverride && ::geteuid() == 0) {
    // Taken out of the bounding set, the capabilities are gone from the program that exec starts.
    if (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0) return false;
    if (::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0) return false;
    // ... and out of this process itself, for a check that runs without exec.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    const uint32_t dropped = ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    data[0].effective &= dropped;
    data[0].permitted &= dropped;
    data[0].inheritable &= dropped;
    if (::syscall(SYS_capset, &header, data) != 0) return false;
  }
  return true;
}

// Forks, applies `limits`, then runs `body` in the child; returns the child's exit status.
int InChild(const ChildLimits& limits, const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) ::_exit(ApplyLimits(limits) ? body() : kChildSetupFailed);
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

// Like RunCli, with `limits` applied to the command line's process.
CliResult RunCliLimited(const std::vector<std::string>& args, const std::string& tmpDir,
                        const std::string& captureDir, const ChildLimits& limits) {
  CliCommand command(args, tmpDir);
  CapturedStreams streams(captureDir);
  const int status = InChild(limits, [&] {
    if (!streams.RedirectInChild()) return kChildSetupFailed;
    ::execve(command.program().c_str(), command.argv(), command.envp());
    return kChildSetupFailed;
  });
  streams.CloseInParent();
  CliResult result;
  result.status = status;
  result.out = streams.Out();
  result.err = streams.Err();
  SplitOffSummary(result.err, result.summary);
  return result;
}

std::vector<std::string> TreeEntries(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code error;
  if (!fs::is_directory(dir, error)) return names;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir))
    names.push_back(entry.path().lexically_relative(dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

// A public class with `count` public methods that each take `parameters` strings: a class file of a
// few kilobytes whose unit is far larger, since every parameter is spelled out in every method.
std::string WideClassBytes(const std::string& internalName, int count, int parameters) {
  std::string descriptor = "(";
  for (int i = 0; i < parameters; ++i) descriptor += "Ljava/lang/String;";
  descriptor += ")V";
  ClassFileBuilder b;
  b.SetClass(internalName, "java/lang/Object", 0x0021);
  for (int i = 0; i < count; ++i) b.AddMethod(0x0001, "m" + std::to_string(i), descriptor);
  return b.Build();
}

class HazardsTest : public ::testing::Test, protected CliTestFolders {
 protected:
  void SetUp() override {
    fs::create_directories(out_);
    fs::create_directories(tmp_);
    fs::create_directories(capture_);
  }
  void TearDown() override {
    // The command line writes nothing into the system's temporary folder, also when a run is aborted.
    EXPECT_EQ(TreeEntries(tmp_), std::vector<std::string>{}) << "temporary files left behind";
  }

  CliResult Convert(const std::string& input, const std::vector<std::string>& options = {},
                    const ChildLimits& limits = {}) {
    std::vector<std::string> args{"--settings", settings_};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(input);
    args.push_back(out_);
    return RunCliLimited(args, tmp_, capture_, limits);
  }
  std::string Input(const std::string& name, const std::string& bytes) {
    const std::string path = (fs::path(inputs_) / name).string();
    WriteFileBytes(path, bytes);
    return path;
  }
  void ResetOutput() {
    fs::remove_all(out_);
    fs::create_directories(out_);
  }

  // What a run that an unreadable archive ended looks like: the loading line, one line in English on
  // standard error, and nothing at all in the output folder.
  void ExpectArchiveError(const CliResult& r) {
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.lines(), RunStart());
    const std::vector<std::string> errLines = SplitLines(r.err);
    ASSERT_EQ(errLines.size(), 1u) << r.err;
    EXPECT_TRUE(IsAscii(errLines[0])) << r.err;
    EXPECT_EQ(TreeEntries(out_), std::vector<std::string>{}) << "no unit may be written";
  }
};

// ---- The archive side ---------------------------------------------------------------------------

TEST_F(HazardsTest, EntryThatInflatesBeyondItsDeclaredSizeEndsTheRun) {
  struct Case {
    const char* why;
    uint32_t declared;
  };
  const Case cases[] = {
      {"declares one kilobyte", 1024},
      {"declares nothing at all", 0},
      {"declares one byte less than it holds", 32u * 1024 * 1024 - 1},
  };
  // 32 MB of zeros deflate to some 32 KB.
  const std::string zip = BuildZip({{"a/Good.class", ClassBytes("a/Good"), kDeflated},
                                    {"big/Bomb.class", std::string(32u * 1024 * 1024, '\0'), kDeflated},
                                    {"c/After.class", ClassBytes("c/After"), kDeflated}});
  ASSERT_LT(zip.size(), 64u * 1024);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ResetOutput();
    std::string bomb = zip;
    SetDeclaredSize(bomb, 1, c.declared);
    const std::string input = Input("bomb.jar", bomb);
    const CliResult r = Convert(input);
    ExpectArchiveError(r);
    EXPECT_EQ(r.err, "entry big/Bomb.class of archive " + input + " inflates beyond its declared size of " +
                         std::to_string(c.declared) + " bytes\n");
  }
}

TEST_F(HazardsTest, EncryptedClassEntryEndsTheRunAndEncryptedResourceIsIgnored) {
  struct Case {
    const char* why;
    uint32_t flags;
  };
  const Case cases[] = {
      {"traditional encryption", 0x0001},
      {"strong encryption", 0x0041},
      {"encrypted, with a UTF-8 name", 0x0801},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string zip = BuildZip({{"a/Good.class", ClassBytes("a/Good"), kDeflated},
                                {"b/Secret.class", ClassBytes("b/Secret"), kStored},
                                {"c/After.class", ClassBytes("c/After")}});
    SetFlags(zip, 1, c.flags);
    const std::string input = Input("secret.jar", zip);
    const CliResult r = Convert(input);
    ExpectArchiveError(r);
    EXPECT_EQ(r.err, "entry b/Secret.class of archive " + input + " is encrypted\n");
  }

  // Only class entries are ever read, so an encrypted resource does not matter.
  ResetOutput();
  std::string zip =
      BuildZip({{"res/secret.bin", "opaque", kDeflated}, {"a/Good.class", ClassBytes("a/Good")}});
  SetFlags(zip, 0, 0x0001);
  const CliResult r = Convert(Input("resource.jar", zip));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.lines(), RunLog({Saved("a/Good.class", "Androidapi.JNI.a.Good")}));
  EXPECT_EQ(TreeEntries(out_), std::vector<std::string>{"Androidapi.JNI.a.Good.pas"});
}

TEST_F(HazardsTest, TruncatedOrDamagedArchiveEndsTheRunBeforeAnyUnitIsWritten) {
  // The first entry is always intact, so a run that converted as it extracted would write its unit.
  const std::string good = BuildZip({{"a/One.class", ClassBytes("a/One"), kDeflated},
                                     {"b/Two.class", ClassBytes("b/Two", "twoMarker"), kDeflated},
                                     {"c/Three.class", ClassBytes("c/Three"), kStored}});
  const ZipLayout layout = Layout(good);
  const EntryLayout& two = layout.entries[1];
  const EntryLayout& three = layout.entries[2];
  struct Case {
    const char* why;
    std::function<void(std::string&)> damage;
    std::string entry;  // the entry the message must name; "" when the archive as a whole is bad
  };
  const std::vector<Case> cases = {
      {"cut inside the end record", [&](std::string& z) { z.resize(z.size() - 7); }, ""},
      {"cut inside the central directory", [&](std::string& z) { z.resize(layout.centralStart + 50); }, ""},
      {"cut inside an entry's data", [&](std::string& z) { z.resize(two.data + two.dataSize / 2); }, ""},
      {"cut right after the first entry", [&](std::string& z) { z.resize(two.local); }, ""},
      {"central directory offset beyond the end",
       [&](std::string& z) { Set32(z, layout.endRecord + 16, static_cast<uint32_t>(z.size() + 1000)); }, ""},
      {"central directory size beyond the end",
       [&](std::string& z) { Set32(z, layout.endRecord + 12, 0x00FFFFFF); }, ""},
      {"deflated data with flipped bytes",
       [&](std::string& z) {
         for (size_t i = two.data + 2; i < two.data + two.dataSize - 2; i += 3) z[i] ^= 0x5A;
       },
       "b/Two.class"},
      {"stored data whose checksum fails", [&](std::string& z) { z[three.data + 20] ^= 0x01; },
       "c/Three.class"},
      {"local header offset beyond the end",
       [&](std::string& z) { Set32(z, two.central + 42, static_cast<uint32_t>(z.size() + 1000)); },
       "b/Two.class"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ResetOutput();
    std::string zip = good;
    c.damage(zip);
    const std::string input = Input("damaged.jar", zip);
    for (const char* mode : {"MultiMode=0", "MultiMode=1"}) {
      SCOPED_TRACE(mode);
      const CliResult r = Convert(input, {"--set", mode});
      ExpectArchiveError(r);
      // What follows is the reason libzip or zlib gives, in its own words.
      const std::string prefix = c.entry.empty()
                                     ? "cannot open archive " + input + ": "
                                     : "cannot read entry " + c.entry + " of archive " + input + ": ";
      EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
      EXPECT_GT(r.err.size(), prefix.size() + 1) << r.err;
    }
  }
}

// A run holds the class files of its inputs in memory, counted by the sizes their headers declare
// before any is read, up to a limit (1024 MB); an archive past it ends the run before memory is taken.
TEST_F(HazardsTest, ArchiveWhoseClassesWouldPassTheRunsMemoryLimitEndsTheRunBeforeReadingThem) {
#if defined(BRASTOK_ADDRESS_SANITIZER) || defined(BRASTOK_THREAD_SANITIZER)
  GTEST_SKIP() << "a sanitizer's shadow memory does not fit under a process memory limit";
#endif
  std::string zip = BuildZip({{"a/Small.class", ClassBytes("a/Small"), kDeflated},
                              {"b/Claims.class", ClassBytes("b/Claims"), kDeflated},
                              {"c/More.class", ClassBytes("c/More"), kDeflated}});
  SetDeclaredSize(zip, 1, 600u << 20);
  SetDeclaredSize(zip, 2, 600u << 20);
  const std::string input = Input("claims.jar", zip);
  ChildLimits limits;
  limits.dataLimit = 256u << 20;  // far below what the claims would take
  const CliResult r = Convert(input, {}, limits);
  ExpectArchiveError(r);
  EXPECT_EQ(r.err, "reading entry c/More.class of archive " + input +
                       " would take the inputs held in memory past 1024 MB, more than one run holds; convert them "
                       "in parts (the command line's --classes chooses the classes to convert)\n");

  // Left out by --classes, the claims are never read, so they do not count.
  ResetOutput();
  const CliResult chosen = Convert(input, {"--classes", "a.*", "--set", "MultiMode=0"}, limits);
  EXPECT_EQ(chosen.status, 0) << chosen.err;
  EXPECT_EQ(chosen.lines(), RunLog({Saved("a/Small.class", "Androidapi.JNI.a.Small")}));
}

// Archives this large are read by several threads where the machine has several cores; what a run
// reports and writes must not depend on which thread got to which entry first.
std::vector<ZipEntry> ManyClassEntries(int count) {
  std::vector<ZipEntry> entries;
  for (int i = 0; i < count; ++i) {
    const std::string name = "p" + std::to_string(i % 10) + "/C" + std::to_string(i);
    entries.push_back({name + ".class", ClassBytes(name), kDeflated});
  }
  return entries;
}

TEST_F(HazardsTest, LargeArchiveReportsItsEarliestBadEntryEveryTime) {
  // The earlier bad entry inflates to 24 MB before its checksum fails; the later one is refused from
  // its header at once. An extraction that reported whatever failed first in time would name the
  // later one, because another thread reaches it while the first is still inflating.
  std::vector<ZipEntry> entries = ManyClassEntries(1200);
  entries[700].data += std::string(24 << 20, '\0');
  std::string zip = BuildZip(entries);
  const EntryLayout early = Layout(zip).entries[700];
  Set32(zip, early.local + 14, Get32(zip, early.local + 14) ^ 1);  // the checksum, in both headers
  Set32(zip, early.central + 16, Get32(zip, early.central + 16) ^ 1);
  SetFlags(zip, 720, 0x0001);  // encrypted
  const std::string input = Input("many.jar", zip);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const CliResult r = Convert(input);
    ExpectArchiveError(r);
    const std::string prefix = "cannot read entry " + entries[700].name + " of archive " + input + ": ";
    EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
  }
}

TEST_F(HazardsTest, LargeArchiveWithRepeatedNamesKeepsTheArchiveOrderOfTheirCopies) {
  // Repeated names are named Dup.class, Dup_2.class, Dup_3.class in archive order.
  std::vector<ZipEntry> entries = ManyClassEntries(600);
  entries.insert(entries.begin() + 100, {"d/Dup.class", ClassBytes("d/DupA"), kDeflated});
  entries.insert(entries.begin() + 300, {"d/Dup.class", ClassBytes("d/DupB"), kDeflated});
  entries.push_back({"d/Dup.class", ClassBytes("d/DupC"), kDeflated});
  const CliResult r = Convert(Input("repeated.jar", BuildZip(entries)), {"--set", "MultiMode=0"});
  EXPECT_EQ(r.status, 0) << r.err;
  const LogLines lines = r.lines();
  for (const auto& [file, unit] : {std::pair<std::string, std::string>{"d/Dup.class", "DupA"},
                                   {"d/Dup_2.class", "DupB"},
                                   {"d/Dup_3.class", "DupC"}}) {
    SCOPED_TRACE(file);
    const auto converting = std::find(lines.begin(), lines.end(), kConvertingFile + file);
    ASSERT_NE(converting, lines.end());
    ASSERT_NE(converting + 1, lines.end());
    EXPECT_EQ(*(converting + 1), kSaving + "Androidapi.JNI.d." + unit + ".pas");
  }
  EXPECT_EQ(TreeEntries(out_).size(), 603u);
}

// ---- Jars inside an Android library -------------------------------------------------------------

// An Android library whose classes.jar holds `jar` (stored, so that damage done to it stays as it is).
std::string LibraryAround(const std::string& jar, std::vector<ZipEntry> more = {}) {
  std::vector<ZipEntry> entries{{"AndroidManifest.xml", "<manifest/>"}, {"classes.jar", jar}, {"res/", ""}};
  entries.insert(entries.end(), more.begin(), more.end());
  return BuildZip(entries);
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

TEST_F(HazardsTest, HazardInsideClassesJarIsHandledAsAtTheTop) {
  // Each bad jar runs once on its own and once as the classes.jar of an Android library: both runs
  // end alike, and the library's message is the jar's, naming "<library>!classes.jar" for the jar.
  const std::string three = BuildZip({{"a/One.class", ClassBytes("a/One"), kDeflated},
                                      {"b/Two.class", ClassBytes("b/Two"), kDeflated},
                                      {"c/Three.class", ClassBytes("c/Three"), kStored}});
  struct Case {
    const char* why;
    std::function<std::string()> jar;
    std::string prefix;  // of the message, "@" standing for the archive
    rlim_t fileSizeLimit = RLIM_INFINITY;
  };
  const std::vector<Case> cases = {
      {"a bomb: 32 MB of zeros declared as one kilobyte",
       [] {
         std::string zip = BuildZip({{"a/Good.class", ClassBytes("a/Good"), kDeflated},
                                     {"big/Bomb.class", std::string(32u * 1024 * 1024, '\0'), kDeflated}});
         SetDeclaredSize(zip, 1, 1024);
         return zip;
       },
       "entry big/Bomb.class of archive @ inflates beyond its declared size of 1024 bytes\n", 1u << 20},
      {"an encrypted class entry",
       [&] {
         std::string zip = three;
         SetFlags(zip, 1, 0x0001);
         return zip;
       },
       "entry b/Two.class of archive @ is encrypted\n"},
      {"a class entry compressed with bzip2",
       [] {
         return BuildZip(
             {{"a/One.class", ClassBytes("a/One")}, {"b/Bad.class", ClassBytes("b/Bad"), kBzip2}});
       },
       "entry b/Bad.class of archive @ is compressed with an unsupported method (12); only stored and "
       "deflated "
       "entries can be read\n"},
      {"a class entry whose checksum fails",
       [&] {
         std::string zip = three;
         zip[Layout(zip).entries[2].data + 20] ^= 0x01;
         return zip;
       },
       "cannot read entry c/Three.class of archive @: "},
      {"cut inside the central directory", [&] { return three.substr(0, Layout(three).centralStart + 50); },
       "cannot open archive @: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string jarBytes = c.jar();
    const std::string jar = Input("bad.jar", jarBytes);
    const std::string library = Input("bad.aar", LibraryAround(jarBytes));
    ChildLimits limits;
    limits.fileSizeLimit = c.fileSizeLimit;
    ResetOutput();
    const CliResult alone = Convert(jar, {}, limits);
    ExpectArchiveError(alone);
    EXPECT_EQ(alone.err.rfind(ReplaceAll(c.prefix, "@", jar), 0), 0u) << alone.err;
    ResetOutput();
    const CliResult inside = Convert(library, {}, limits);
    ExpectArchiveError(inside);
    EXPECT_EQ(inside.err, ReplaceAll(alone.err, jar, library + "!classes.jar"));
  }
}

TEST_F(HazardsTest, DamagedJarOfAnAndroidLibraryEndsTheRunNamingTheLibraryAndTheJar) {
  const std::string good =
      BuildZip({{"a/One.class", ClassBytes("a/One")}, {"b/Two.class", ClassBytes("b/Two")}});
  struct Case {
    const char* why;
    std::function<std::string()> library;
    std::string prefix;  // of the message, "@" standing for the library
  };
  const std::vector<Case> cases = {
      {"classes.jar is no zip archive", [] { return LibraryAround("This is no zip archive, only text."); },
       "cannot open archive @!classes.jar: "},
      {"classes.jar is cut short", [&] { return LibraryAround(good.substr(0, good.size() - 30)); },
       "cannot open archive @!classes.jar: "},
      {"classes.jar fails its checksum",
       [&] {
         std::string zip = LibraryAround(good);
         zip[Layout(zip).entries[1].data + 40] ^= 0x01;
         return zip;
       },
       "cannot read entry classes.jar of archive @: "},
      {"classes.jar is encrypted",
       [&] {
         std::string zip = LibraryAround(good);
         SetFlags(zip, 1, 0x0001);
         return zip;
       },
       "entry classes.jar of archive @ is encrypted\n"},
      // Read into memory, the jar may not take more than it declares there either.
      {"classes.jar inflates beyond its declared size",
       [] {
         std::string zip =
             BuildZip({{"classes.jar", BuildZip({{"big/Big.class", std::string(32u * 1024 * 1024, '\0')}}),
                        kDeflated}});
         SetDeclaredSize(zip, 0, 1024);
         return zip;
       },
       "entry classes.jar of archive @ inflates beyond its declared size of 1024 bytes\n"},
      {"a jar of libs/ is no zip archive, after a good classes.jar",
       [&] {
         return LibraryAround(good, {{"libs/a.jar", BuildZip({})}, {"libs/b.jar", "not a zip archive"}});
       },
       "cannot open archive @!libs/b.jar: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ResetOutput();
    const std::string library = Input("lib.aar", c.library());
    for (const char* mode : {"MultiMode=0", "MultiMode=1"}) {
      SCOPED_TRACE(mode);
      const CliResult r = Convert(library, {"--set", mode});
      ExpectArchiveError(r);
      const std::string prefix = ReplaceAll(c.prefix, "@", library);
      EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
      if (prefix.back() != '\n') {
        EXPECT_GT(r.err.size(), prefix.size() + 1) << "libzip's reason follows";
      }
    }
  }
}

TEST_F(HazardsTest, EntriesClimbingOutOfClassesJarWriteNothingOutside) {
  const std::string absolute = root_ / "abs.class";
  const std::string library = Input("escape.aar", LibraryAround(BuildZip({
                                                      {"../x.class", ClassBytes("e/One")},
                                                      {"../../x.class", ClassBytes("e/Two")},
                                                      {"a/../../Temp2/x.class", ClassBytes("e/Three")},
                                                      {absolute, ClassBytes("e/Absolute")},
                                                      {"inside/Ok.class", ClassBytes("e/Ok")},
                                                  })));
  const CliResult r = Convert(library, {"--set", "MultiMode=0"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.lines(), RunLog({Saved("inside/Ok.class", "Androidapi.JNI.e.Ok")}));
  EXPECT_EQ(TreeEntries(out_), std::vector<std::string>{"Androidapi.JNI.e.Ok.pas"});
  EXPECT_FALSE(fs::exists(absolute));
  EXPECT_EQ(FolderEntries(root_.Path()),
            (std::vector<std::string>{"capture", "in", "out", "settings.ini", "tmp"}));
}

// ---- The output side ----------------------------------------------------------------------------

// Three classes in single mode whose middle unit cannot be saved: the other two still are.
class UnitSaveTest : public HazardsTest {
 protected:
  std::string ThreeClassJar() {
    return Input("three.jar", BuildZip({{"a/First.class", ClassBytes("a/First")},
                                        {"b/Middle.class", ClassBytes("b/Middle")},
                                        {"c/Last.class", ClassBytes("c/Last")}}));
  }
  // The log of a run whose b/Middle.class failed with `message`.
  static LogLines MiddleFailed(const std::string& message) {
    return RunLog({Saved("a/First.class", "Androidapi.JNI.a.First"),
                   SingleOutcome("b/Middle.class", kFileError + message),
                   Saved("c/Last.class", "Androidapi.JNI.c.Last")});
  }
  std::string MiddleUnit() const { return out_ + "/Androidapi.JNI.b.Middle.pas"; }
};

TEST_F(UnitSaveTest, ObstacleAtTheUnitsPathCostsOnlyThatClassFile) {
  const std::string outside = root_ / "outside.txt";
  struct Case {
    const char* why;
    std::function<void()> prepare;
    std::string error;               // "" when the unit is saved after all
    std::vector<std::string> extra;  // what the obstacle leaves in the output folder
  };
  const std::vector<Case> cases = {
      {"the unit's name is taken by a folder",
       [&] { WriteFileBytes(MiddleUnit() + "/keep.txt", "keep"); },
       "Is a directory",
       {"Androidapi.JNI.b.Middle.pas", "Androidapi.JNI.b.Middle.pas/keep.txt"}},
      {"the partial file's name is taken by a folder",
       [&] { fs::create_directories(MiddleUnit() + ".part"); },
       "Is a directory",
       {"Androidapi.JNI.b.Middle.pas.part"}},
      {"the partial file's name is a link to a file elsewhere",
       [&] { fs::create_symlink(outside, MiddleUnit() + ".part"); },
       "Too many levels of symbolic links",
       {"Androidapi.JNI.b.Middle.pas.part"}},
      {"a partial file left by an aborted save",
       [&] { WriteFileBytes(MiddleUnit() + ".part", "stale"); },
       "",
       {"Androidapi.JNI.b.Middle.pas"}},
      {"the unit's name is a link to a file elsewhere",
       [&] { fs::create_symlink(outside, MiddleUnit()); },
       "",
       {"Androidapi.JNI.b.Middle.pas"}},
  };
  const std::string input = ThreeClassJar();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ResetOutput();
    WriteFileBytes(outside, "not to be touched");
    c.prepare();
    const CliResult r = Convert(input, {"--set", "MultiMode=0"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    if (c.error.empty()) {
      EXPECT_EQ(r.lines(), RunLog({Saved("a/First.class", "Androidapi.JNI.a.First"),
                                   Saved("b/Middle.class", "Androidapi.JNI.b.Middle"),
                                   Saved("c/Last.class", "Androidapi.JNI.c.Last")}));
      EXPECT_FALSE(fs::is_symlink(MiddleUnit()));
      EXPECT_EQ(UnitFileProblem(ReadFileBytes(MiddleUnit())), "");
    } else {
      EXPECT_EQ(r.lines(), MiddleFailed("cannot save " + MiddleUnit() + ": " + c.error));
    }
    std::vector<std::string> expected{"Androidapi.JNI.a.First.pas", "Androidapi.JNI.c.Last.pas"};
    expected.insert(expected.end(), c.extra.begin(), c.extra.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(TreeEntries(out_), expected);
    EXPECT_EQ(ReadFileBytes(outside), "not to be touched");
  }
}

TEST_F(UnitSaveTest, ReadOnlyOutputFolderGivesEachClassFileItsErrorLine) {
  fs::permissions(out_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  ChildLimits limits;
  limits.withoutFileAccessOverride = true;
  // Root writes into read-only folders unless it gives that power up, which may not be allowed here.
  const std::string probe = out_ + "/probe";
  const int probed = InChild(limits, [&] {
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    return fd < 0 && errno == EACCES ? 0 : 1;
  });
  fs::remove(probe);
  if (probed != 0) {
    fs::permissions(out_, fs::perms::owner_all);
    GTEST_SKIP() << "cannot run a child that is refused writing into a read-only folder here";
  }

  const CliResult r = Convert(ThreeClassJar(), {"--set", "MultiMode=0"}, limits);
  fs::permissions(out_, fs::perms::owner_all);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const auto failed = [&](const std::string& relative, const std::string& unit) {
    return SingleOutcome(relative, kFileError + "cannot save " + out_ + "/" + unit + ": Permission denied");
  };
  EXPECT_EQ(r.lines(), RunLogWithoutUnit({failed("a/First.class", "Androidapi.JNI.a.First.pas"),
                               failed("b/Middle.class", "Androidapi.JNI.b.Middle.pas"),
                               failed("c/Last.class", "Androidapi.JNI.c.Last.pas")}));
  EXPECT_EQ(TreeEntries(out_), std::vector<std::string>{});
}

TEST_F(UnitSaveTest, UnitNameThatIsNoValidFileNameCostsOnlyThatClassFile) {
  // "Androidapi.JNI." + name + ".pas": a name of 236 bytes gives the longest file name there is.
  const std::string longest = "b/" + std::string(234, 'L');
  const std::string longestUnit = "Androidapi.JNI.b." + std::string(234, 'L') + ".pas";
  ASSERT_EQ(longestUnit.size(), 255u);
  struct Case {
    const char* why;
    std::string className;
    std::string unitFile;  // the saved unit, or "" when the save fails
    std::string error;
  };
  const std::vector<Case> cases = {
      // The partial file written first must not need a longer name than the unit's own.
      {"the longest file name is still saved", longest, longestUnit, ""},
      {"one byte longer", longest + "M", "",
       "cannot save " + out_ + "/Androidapi.JNI.b." + std::string(234, 'L') + "M.pas: File name too long"},
      // These bytes stand in a package name: a class whose own name holds them is not declared.
      // No file name holds a NUL; the message spells it out so that the reason after it is kept.
      {"a NUL byte in the class name", std::string("b/Nu\0l/Name", 11), "",
       "cannot save " + out_ + "/Androidapi.JNI.b.Nu\\0l.Name.pas: invalid file name"},
      // Any other byte may be in a file name here; "\" and ":" are plain characters.
      {"backslash and colon", "b/Odd\\Na:me/Name", "Androidapi.JNI.b.Odd\\Na:me.Name.pas", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ResetOutput();
    const std::string input = Input("names.jar", BuildZip({{"a/First.class", ClassBytes("a/First")},
                                                           {"b/Middle.class", ClassBytes(c.className)},
                                                           {"c/Last.class", ClassBytes("c/Last")}}));
    const CliResult r = Convert(input, {"--set", "MultiMode=0"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::vector<std::string> expected{"Androidapi.JNI.a.First.pas", "Androidapi.JNI.c.Last.pas"};
    if (c.unitFile.empty()) {
      EXPECT_EQ(r.lines(), MiddleFailed(c.error));
    } else {
      EXPECT_EQ(r.lines(), RunLog({Saved("a/First.class", "Androidapi.JNI.a.First"),
                                   {kConvertingFile + "b/Middle.class", kSaving + c.unitFile},
                                   Saved("c/Last.class", "Androidapi.JNI.c.Last")}));
      expected.push_back(c.unitFile);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(TreeEntries(out_), expected);
  }
}

TEST_F(UnitSaveTest, UnitTooLargeForTheFileSizeLimitCostsOnlyThatClassFile) {
  const std::string wide = WideClassBytes("b/Middle", 300, 40);
  const rlim_t limit = 64 * 1024;
  ASSERT_LT(wide.size(), limit) << "only the unit, not the class file, is to pass the limit";
  const std::string input = Input("wide.jar", BuildZip({{"a/First.class", ClassBytes("a/First")},
                                                        {"b/Middle.class", wide},
                                                        {"c/Last.class", ClassBytes("c/Last")}}));
  // Without the limit the unit is saved and is far larger than the limit.
  const CliResult free = Convert(input, {"--set", "MultiMode=0"});
  ASSERT_EQ(free.status, 0) << free.err;
  ASSERT_GT(fs::file_size(MiddleUnit()), 2 * limit);

  ResetOutput();
  ChildLimits limits;
  limits.fileSizeLimit = limit;
  const CliResult r = Convert(input, {"--set", "MultiMode=0"}, limits);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.lines(), MiddleFailed("cannot save " + MiddleUnit() + ": File too large"));
  EXPECT_EQ(TreeEntries(out_),
            (std::vector<std::string>{"Androidapi.JNI.a.First.pas", "Androidapi.JNI.c.Last.pas"}));
}

// A small memory file system mounted for one test, if this machine lets the test mount one.
class SmallFileSystem {
 public:
  SmallFileSystem(const std::string& dir, const std::string& size) : dir_(dir) {
    fs::create_directories(dir);
    mounted_ = ::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, ("size=" + size).c_str()) == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  std::string dir_;
  bool mounted_ = false;
};

TEST_F(UnitSaveTest, DiskThatFillsUpCostsOnlyTheUnitThatDoesNotFit) {
  SmallFileSystem disk(out_, "96k");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
  const std::string input =
      Input("wide.jar", BuildZip({{"a/First.class", ClassBytes("a/First")},
                                  {"b/Middle.class", WideClassBytes("b/Middle", 300, 40)},
                                  {"c/Last.class", ClassBytes("c/Last")}}));
  const CliResult r = Convert(input, {"--set", "MultiMode=0"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.lines(), MiddleFailed("cannot save " + MiddleUnit() + ": No space left on device"));
  EXPECT_EQ(TreeEntries(out_),
            (std::vector<std::string>{"Androidapi.JNI.a.First.pas", "Androidapi.JNI.c.Last.pas"}));
  for (const std::string& name : TreeEntries(out_))
    EXPECT_EQ(UnitFileProblem(ReadFileBytes(out_ + "/" + name)), "");
}

TEST_F(UnitSaveTest, MergedUnitThatCannotBeSavedEndsTheRunAndLeavesNoPartialFile) {
  const std::string input = ThreeClassJar();
  fs::create_directories(out_ + "/Androidapi.JNI.three.pas");
  const CliResult r = Convert(input, {"--set", "MultiMode=1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.lines(), RunStartThen({kConverting, kAnalysing + "a/First.class", "a/First.class" + kAnalysed,
                                     kAnalysing + "b/Middle.class", "b/Middle.class" + kAnalysed,
                                     kAnalysing + "c/Last.class", "c/Last.class" + kAnalysed, kConvertingFile,
                                     kSavingMerged}));
  EXPECT_EQ(r.err, "cannot save " + out_ + "/Androidapi.JNI.three.pas: Is a directory\n");
  EXPECT_EQ(TreeEntries(out_), std::vector<std::string>{"Androidapi.JNI.three.pas"});
}

}  // namespace
}  // namespace brastok::testing
