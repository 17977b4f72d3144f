// The main window driven as a user would: created over a folder of its own (settings file, default
// output), clicked, resized and closed on Qt's offscreen platform. The dialogs and message
// boxes are replaced by recorders, so nothing blocks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/window/MainWindow.h"
#include "base/Text.h"
#include "support/Fixtures.h"
#include "support/ScopedSettingsFolders.h"
#include "support/UnitgenText.h"
#include "unitgen/UnitStamps.h"

namespace fs = std::filesystem;

// Readable Qt strings in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
// GoogleTest looks up PrintTo by argument-dependent lookup, so the overload has to stay in the
// namespace QString belongs to, whichever one the Qt build uses.
QT_END_NAMESPACE

namespace brastok {
namespace {

// One QApplication for the whole program, on the offscreen platform whatever the environment says.
void EnsureApplication() {
  // SetUp calls this for each test, but a process may hold one QApplication at a time, so later
  // calls find the existing instance and return.
  if (QApplication::instance() != nullptr) return;
  // This has to come before the constructor below, which picks the platform plugin. qputenv
  // replaces a value already set, so a developer's own desktop session is not used.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // QApplication keeps a reference to argc and the argv pointer for its whole life, so these are
  // static and not locals that would die with this call.
  static int argc = 1;
  static char name[] = "app_window_test";
  static char* argv[] = {name, nullptr};
  // Not deleted on purpose of lifetime: the object stays reachable through
  // QApplication::instance() and has to outlast the windows of the tests that follow.
  new QApplication(argc, argv);
}

// Holds a window's run on its own thread at a chosen point until the test lets it go on, so that a
// test can stop or close the window while the run is surely under way, however fast the machine
// converts. It lets go by itself after two minutes, so that a failing test cannot hang.
class RunHold : public UnitStamps {
 public:
  // Held once the run has checked its paths and saved the settings, before it reads anything.
  static std::shared_ptr<RunHold> BeforeReading() {
    auto hold = std::make_shared<RunHold>();
    hold->beforeReading_ = true;
    return hold;
  }
  // Held at the run's `n`-th random GUID and every later one: in single mode, while the first
  // units are saved and the rest wait for theirs.
  static std::shared_ptr<RunHold> AtGuid(size_t n) {
    auto hold = std::make_shared<RunHold>();
    hold->holdAtGuid_ = n;
    return hold;
  }

  // On the run's threads.
  void SettingsSaved() {
    if (beforeReading_) Wait();
  }
  std::tm GenerationTime() const override { return SystemUnitStamps().GenerationTime(); }
  std::string RandomGuid() const override {
    if (holdAtGuid_ != 0 && ++guids_ >= holdAtGuid_) Wait();
    return SystemUnitStamps().RandomGuid();
  }

  // On the test's thread.
  bool Reached() const { return reached_; }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    releasedChanged_.notify_all();
  }

 private:
  void Wait() const {
    std::unique_lock<std::mutex> lock(mutex_);
    reached_ = true;
    releasedChanged_.wait_for(lock, std::chrono::minutes(2), [this] { return released_; });
  }

  bool beforeReading_ = false;
  size_t holdAtGuid_ = 0;
  mutable std::atomic<size_t> guids_{0};
  mutable std::atomic<bool> reached_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable releasedChanged_;
  bool released_ = false;  // guarded by mutex_
};

// A snapshot taken while the box is being asked for. Focus and visibility may change as soon as
// the handler goes on, so a test could not read them from the window afterwards.
struct ShownBox {
  MessageBoxRequest request;
  QString focus;  // object name of the window's focus widget when the box came up
  bool windowVisible;
};

// The window with the user's side played by the test.
class TestForm : public TFormMain {
 public:
  using TFormMain::TFormMain;
  // A held run goes on before the window stops and waits for it.
  ~TestForm() override {
    if (hold) hold->Release();
  }

  std::shared_ptr<RunHold> hold;  // holds the next run the convert button starts

  // One entry per box, and the form does not clear it, so tests count over the window's whole
  // life: a second failure in the same window makes the size 2.
  std::vector<ShownBox> boxes;
  std::optional<QString> inputChoice;   // what the file dialog returns; empty = cancelled
  std::optional<QString> folderChoice;  // what the folder picker returns; empty = cancelled
  std::vector<QString> folderStarts;    // the starting directory of every folder picker shown
  // Runs inside the click handler before the choice is handed over. A test that throws from here
  // plays a dialog that breaks half way.
  std::function<void()> beforeInputChoice;
  int convertDepth = 0;
  int deepestConvert = 0;
  int convertClicks = 0;
  std::vector<size_t> memoLinesAtClick;

  // Counts the press before the base class acts on it, so a press the base turned away would still
  // be counted. A disabled button does not get this far, which is how a test tells the two apart.
  void ButtonConvertClick() override {
    ++convertClicks;
    memoLinesAtClick.push_back(MemoLineCount());
    // The depth is raised before the comparison: a plain press records 1, and a press handled
    // while another is still inside the base call would record 2.
    deepestConvert = std::max(deepestConvert, ++convertDepth);
    TFormMain::ButtonConvertClick();
    --convertDepth;
  }

 protected:
  std::optional<QString> ChooseInputFile() override {
    if (beforeInputChoice) beforeInputChoice();
    return inputChoice;
  }
  std::optional<QString> ChooseOutputDirectory(const QString& startDirectory) override {
    folderStarts.push_back(startDirectory);
    return folderChoice;
  }
  void ShowMessageBox(const MessageBoxRequest& request) override {
    boxes.push_back(
        {request, focusWidget() != nullptr ? focusWidget()->objectName() : QString(), isVisible()});
  }
  bool ConfirmStopOnClose() override {
    ++stopQuestions;
    return stopAnswer;
  }
  bool ConfirmCreateOutputDir(const QString& directory) override {
    createQuestions.push_back(directory);
    return createAnswer;
  }
  std::unique_ptr<BackgroundRun> StartBackgroundRun(RunRequest request, const ConversionOptions& options,
                                                    BackgroundRun::SaveSettings saveSettings) override {
    if (!hold) return TFormMain::StartBackgroundRun(std::move(request), options, std::move(saveSettings));
    request.stamps = hold.get();  // kept alive by the settings hook, which the run owns
    return TFormMain::StartBackgroundRun(
        std::move(request), options,
        [held = hold, save = std::move(saveSettings)](const ConversionOptions& settings) {
          save(settings);
          held->SettingsSaved();
        });
  }

 public:
  // Public, unlike the overrides above, because the tests set the answers and read the counts
  // directly.
  int stopQuestions = 0;
  bool stopAnswer = true;                // closing during a run: stop it
  std::vector<QString> createQuestions;  // the folders the window offered to create
  bool createAnswer = false;             // the missing output folder is not created

 private:
  // A text block is one line of the memo before wrapping, so the count does not depend on the
  // window's width. An empty memo still counts as 1.
  size_t MemoLineCount() const {
    return static_cast<size_t>(findChild<QPlainTextEdit*>(QStringLiteral("MemoInfo"))->blockCount());
  }
};

// Looks through the children at any depth and needs both the object name and the type to match. It
// throws instead of returning null, so a renamed or retyped widget fails the one test with its
// name in the message, and callers may use the result without a check.
template <typename W>
W* Find(const QWidget& form, const char* name) {
  W* widget = form.findChild<W*>(QString::fromLatin1(name));
  if (widget == nullptr) throw std::runtime_error(std::string("the window has no ") + name);
  return widget;
}

// fromStdString reads UTF-8, the encoding that toStdString produces elsewhere in these tests, so
// paths and Chinese texts pass both ways unchanged.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Splitting keeps empty parts, so blank notes count as lines and the position of a note stays
// fixed. An empty memo gives one empty line, not none.
std::vector<std::string> MemoLines(const QWidget& form) {
  std::vector<std::string> lines;
  for (const QString& line : Find<QPlainTextEdit>(form, "MemoInfo")->toPlainText().split(QLatin1Char('\n'))) {
    lines.push_back(line.toStdString());
  }
  return lines;
}

// The startup notes: 25 fixed ones and the line that names the settings file.
constexpr size_t kStartupNoteCount = 26;

// The lines the memo gained after the startup notes.
std::vector<std::string> RunLines(const QWidget& form) {
  std::vector<std::string> lines = MemoLines(form);
  return std::vector<std::string>(lines.begin() + std::min(kStartupNoteCount, lines.size()), lines.end());
}

// A file that cannot be opened gives an empty list. A newline at the end of the file adds no empty
// last line.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    // The binary mode leaves the "\r" of a CRLF ending in the line, so it is cut here and files
    // with either ending compare equal.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The lines of a section after its header, up to the next header, blank lines left out.
std::vector<std::string> SectionLines(const std::vector<std::string>& file, const std::string& section) {
  // Returns the lines in file order, comment lines included, so a caller can check order and
  // hand-written comments as well as keys.
  std::vector<std::string> lines;
  bool inside = false;
  for (const std::string& line : file) {
    // A line that starts with "[" is taken as a header and is not returned itself. Blanks before
    // the bracket would make it an ordinary line.
    if (!line.empty() && line[0] == '[') {
      // Ends at the header after the wanted section, so if the section name came twice, the lines
      // of the first one would be returned.
      if (inside) break;
      inside = line == "[" + section + "]";
      continue;
    }
    if (inside && !line.empty()) lines.push_back(line);
  }
  return lines;
}

// Replaces a file that is already there. The folder has to exist, because the stream makes the
// file but no folders.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Sends a real press and release to the widget's centre instead of calling the handler, so a
// disabled button ignores it as it would for a user.
void Click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }

// qWait runs the event loop between the checks; a plain sleep would keep the events that make the
// condition true from being handled. The steady clock keeps the limit right when the system time
// is changed.
bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(2)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition() && std::chrono::steady_clock::now() < deadline) QTest::qWait(10);
  // Asked once more after the loop, so a condition that came true during the last wait still
  // counts.
  return condition();
}

// Waits until the window's run is over (a generous limit: the sanitizer builds are slow).
bool WaitForRunEnd(const TFormMain& form) {
  // The wait has to process events: the window ends its run when it handles the last report, and
  // that can happen only while the event loop runs on this thread.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  while (form.RunUnderWay() && std::chrono::steady_clock::now() < deadline) QTest::qWait(5);
  return !form.RunUnderWay();
}

// Presses the convert button and waits for the run it started to end.
void ConvertAndWait(TFormMain& form) {
  // If the press starts no run, as for refused input, RunUnderWay is already false and the wait
  // returns at once, so the helper serves refusals too.
  Click(Find<QPushButton>(form, "ButtonConvert"));
  // ASSERT leaves only this helper. The calling test goes on with its own checks after the failure
  // is recorded.
  ASSERT_TRUE(WaitForRunEnd(form)) << "the run did not end";
}

// The ten check boxes with their keys and design-time states.
struct OptionBox {
  // The widget's object name, which is not always the key with a prefix:
  // CheckBoxGetNoAccessForItem is stored under IsGetNoAccess.
  const char* box;
  const char* key;
  bool designChecked;
};
// The rows stand in the order in which the keys are written to the section. A new option needs a
// row here to be covered by the tests that loop over the table, and the expected count of 13 keys
// has to grow with it.
const OptionBox kOptionBoxes[] = {
    {"CheckBoxGetNoAccessForClass", "IsGetNoAccessForClass", true},
    {"CheckBoxGetNoAccessForItem", "IsGetNoAccess", false},
    {"CheckBoxAutoDefineANDROID", "IsAutoDefineANDROID", false},
    {"CheckBoxJavaInstanceJI", "IsJavaInstanceJI", false},
    {"CheckBoxIsAutoAddRegisterTypes", "IsAutoAddRegisterTypes", true},
    {"CheckBoxMultiMode", "MultiMode", true},
    {"CheckBoxIsAutoAddTypeSignatures", "IsAutoAddTypeSignatures", false},
    {"CheckBoxIsUsesSuperClass", "IsUsesSuperClass", true},
    {"CheckBoxRenameDuplicateClassNameTo_NNN", "RenameDuplicateClassNameTo_NNN", true},
    {"CheckBoxDeclareExternalTypes", "IsDeclareExternalTypes", true},
    {"CheckBoxStableGUIDs", "IsStableGUIDs", false},
};

// Gives each test a temporary folder that plays the program's own folder. The windows find their
// settings file and default output under it, so tests do not see each other's settings.
class WindowTest : public ::testing::Test {
 protected:
  // The application has to exist before the first widget is made. A failed ASSERT here makes
  // GoogleTest skip the test body, so no window is built over an unusable folder.
  void SetUp() override {
    EnsureApplication();
    ASSERT_TRUE(dir_.isValid());
    // The trailing "/" is part of the contract: names are appended to base_ without a separator
    // here and in Ini, and the window gets the same form.
    base_ = dir_.path().toStdString() + "/";
  }

  // A window over `base` (the test's folder by default).
  std::unique_ptr<TestForm> MakeForm(const std::string& base = {}) {
    // An empty argument stands for base_. A caller's own folder needs the trailing "/" too, as
    // NewBase returns it.
    return std::make_unique<TestForm>(base.empty() ? base_ : base);
  }
  // For tests that need a window on screen: visibility, focus, clicks and scroll positions depend
  // on it. The wait is an EXPECT because ASSERT cannot be used in a function that returns a value.
  std::unique_ptr<TestForm> MakeShownForm(const std::string& base = {}) {
    auto form = MakeForm(base);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return form;
  }
  std::string Ini(const std::string& base = {}) const {
    return (base.empty() ? base_ : base) + "brastokpas.ini";
  }
  // A fresh folder inside the test's folder, with a trailing "/".
  std::string NewBase(const std::string& name) {
    // A folder that exists already is accepted and returned with its contents, so cases of one
    // test need different names to start clean.
    const std::string base = base_ + name + "/";
    fs::create_directories(base);
    return base;
  }

  // Removes the folder with all it holds when the fixture goes. Forms are locals of the test body,
  // so they are destroyed before their folder.
  QTemporaryDir dir_;
  std::string base_;
};

// ---------------------------------------------------------------------------------------------
// Creation and the settings file

TEST_F(WindowTest, FirstStartWithoutSettingsFileShowsTheDefaults) {
  // The form is built but not shown: the texts and check states are set by construction alone.
  auto form = MakeForm();
  EXPECT_EQ(Find<QLineEdit>(*form, "LabeledEditOutputDir")->text().toStdString(), base_ + "Output");
  EXPECT_TRUE(Find<QLineEdit>(*form, "LabeledEditFileName")->text().isEmpty());
  for (const OptionBox& option : kOptionBoxes) {
    SCOPED_TRACE(option.box);
    EXPECT_EQ(Find<QCheckBox>(*form, option.box)->isChecked(), option.designChecked);
  }
  // Creation reads; it neither writes the settings nor makes the output folder.
  EXPECT_FALSE(fs::exists(Ini()));
  EXPECT_FALSE(fs::exists(base_ + "Output"));
  EXPECT_EQ(form->IniFileName(), Ini());
}

// Looks for keys wired to the wrong box. Each file holds a single key, and all boxes are checked
// each time, so a key that changed a second box would show.
TEST_F(WindowTest, EachOptionIsReadFromItsOwnKey) {
  // Every key set against its box's design state flips exactly that box; the key named like the
  // converter's property ("IsGetNoAccessForItem") is not one of the file's keys.
  struct Case {
    std::string line;
    const char* flipped;  // nullptr: nothing changes
  };
  std::vector<Case> cases;
  for (const OptionBox& option : kOptionBoxes) {
    // The value is the opposite of the design state, because writing the same state would pass
    // even if the key were not read: a checked box gets "0", an unchecked one "1".
    cases.push_back({std::string(option.key) + "=" + (option.designChecked ? "0" : "1"), option.box});
  }
  cases.push_back({"IsGetNoAccessForItem=1", nullptr});

  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.line);
    // A folder per case, so that a settings file of one case cannot reach the next window.
    const std::string base = NewBase("case" + std::to_string(i));
    WriteFile(Ini(base), std::string("[Common]\n") + c.line + "\n");
    auto form = MakeForm(base);
    for (const OptionBox& option : kOptionBoxes) {
      SCOPED_TRACE(option.box);
      // One side has to be a std::string: comparing two const char* would compare addresses and
      // not names.
      const bool flipped = c.flipped != nullptr && std::string(c.flipped) == option.box;
      // The inequality works as an exclusive or. For the case MultiMode=0, that box is checked by
      // design and flipped, so unchecked is expected; the others are not flipped and keep their
      // design state.
      EXPECT_EQ(Find<QCheckBox>(*form, option.box)->isChecked(), option.designChecked != flipped);
    }
  }
}

// The same bad value is tried on a box that starts unchecked and on one that starts checked. "yes"
// has to give false for the first and true for the second, which tells falling back to the design
// state from reading the text as zero.
TEST_F(WindowTest, FlagValuesAreIntegersAndAnythingElseKeepsTheDesignState) {
  struct Case {
    const char* key;
    const char* box;
    const char* value;
    bool checked;
  };
  const Case cases[] = {
      {"IsAutoDefineANDROID", "CheckBoxAutoDefineANDROID", "2", true},     // any non-zero number
      {"IsAutoDefineANDROID", "CheckBoxAutoDefineANDROID", "0x1", true},   // hexadecimal, C form
      {"IsAutoDefineANDROID", "CheckBoxAutoDefineANDROID", "$1", true},    // hexadecimal, Pascal form
      {"IsAutoDefineANDROID", "CheckBoxAutoDefineANDROID", "yes", false},  // no number: design state
      {"IsAutoDefineANDROID", "CheckBoxAutoDefineANDROID", "", false},     // empty: design state
      {"MultiMode", "CheckBoxMultiMode", "0", false},                      // zero unchecks
      {"MultiMode", "CheckBoxMultiMode", "yes", true},                     // design state is checked
      {"MultiMode", "CheckBoxMultiMode", "", true},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    const std::string base = NewBase("case" + std::to_string(index++));
    WriteFile(Ini(base), std::string("[Common]\n") + c.key + "=" + c.value + "\n");
    auto form = MakeForm(base);
    EXPECT_EQ(Find<QCheckBox>(*form, c.box)->isChecked(), c.checked);
  }
}

TEST_F(WindowTest, OutputDirKeyReplacesTheDefaultEvenWhenEmpty) {
  // The key is there with no value. It has to win over the default "Output" folder, so an empty
  // box comes back empty.
  WriteFile(Ini(), "[Common]\nOutputDir=\n");
  // The temporary window lives until the end of the whole statement, so the pointer from Find is
  // valid while its text is read. It could not be kept for a later statement.
  EXPECT_TRUE(Find<QLineEdit>(*MakeForm(), "LabeledEditOutputDir")->text().isEmpty());

  WriteFile(Ini(), "[Common]\nOutputDir=/srv/units\n");
  EXPECT_EQ(Find<QLineEdit>(*MakeForm(), "LabeledEditOutputDir")->text(), QStringLiteral("/srv/units"));
}

TEST_F(WindowTest, ClosingWritesSectionCommonWithItsKeysInOrder) {
  auto form = MakeShownForm();
  // The output box is saved as typed, blanks included.
  Find<QLineEdit>(*form, "LabeledEditOutputDir")->setText(QStringLiteral(" /srv/units "));
  // Four boxes are moved away from their design states here, and the untouched ones must appear in
  // the file too, since closing writes the complete set and not just the changes.
  Find<QCheckBox>(*form, "CheckBoxGetNoAccessForClass")->setChecked(false);
  Find<QCheckBox>(*form, "CheckBoxGetNoAccessForItem")->setChecked(true);
  Find<QCheckBox>(*form, "CheckBoxJavaInstanceJI")->setChecked(true);
  Find<QCheckBox>(*form, "CheckBoxMultiMode")->setChecked(false);
  Find<QCheckBox>(*form, "CheckBoxDeclareExternalTypes")->setChecked(true);
  // close() returns true when the window accepts it; the settings have been written by the time it
  // returns.
  EXPECT_TRUE(form->close());

  // Compared as a sequence, so the order of the keys counts as well as their values. The blanks
  // around the path have to survive in the first entry.
  const std::vector<std::string> expected = {
      "OutputDir= /srv/units ",
      "IsGetNoAccessForClass=0",
      "IsGetNoAccess=1",
      "IsAutoDefineANDROID=0",
      "IsJavaInstanceJI=1",
      "IsAutoAddRegisterTypes=1",
      "MultiMode=0",
      "IsAutoAddTypeSignatures=0",
      "IsUsesSuperClass=1",
      "RenameDuplicateClassNameTo_NNN=1",
      "IsDeclareExternalTypes=1",
      "IsStableGUIDs=0",
      "Language=zh",
  };
  EXPECT_EQ(SectionLines(ReadLines(Ini()), "Common"), expected);
  // An empty list means that saving raised no error box.
  EXPECT_TRUE(form->boxes.empty());

  // What was written is what the next start reads.
  auto next = MakeForm();
  // Trimmed on this side, so the check does not depend on whether reading the file keeps the
  // blanks around the value.
  EXPECT_EQ(Find<QLineEdit>(*next, "LabeledEditOutputDir")->text().trimmed(), QStringLiteral("/srv/units"));
  EXPECT_FALSE(Find<QCheckBox>(*next, "CheckBoxGetNoAccessForClass")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>(*next, "CheckBoxGetNoAccessForItem")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>(*next, "CheckBoxMultiMode")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>(*next, "CheckBoxDeclareExternalTypes")->isChecked());
}

TEST_F(WindowTest, ClosingLeavesTheHandKeptSectionsAsTheyWere) {
  // Comment lines and a package named twice are included because a writer that kept a section as a
  // map from key to value would drop them. The order counts too: the longer android.app stands
  // before android.
  const std::vector<std::string> uses = {
      "; Java package = Pascal unit",
      "android.app=Androidapi.JNI.App",
      "android=Androidapi.JNI.Android",
      "; a repeated package keeps both entries",
      "android=Androidapi.JNI.GraphicsContentViewText",
      "java.lang=Androidapi.JNI.JavaTypes",
  };
  const std::vector<std::string> names = {
      "; generated name = replacement",
      "JString=JString2",
      "JView_1=JViewOne",
  };
  // The section the window owns is put between the two hand-kept ones, and with old values, so
  // saving has to change the middle of the file without disturbing either side.
  std::string text = "[UsesChangeList]\n";
  for (const std::string& line : uses) text += line + "\n";
  text += "\n[Common]\nMultiMode=0\nOutputDir=/old\n\n[JavaClassNameChangeList]\n";
  for (const std::string& line : names) text += line + "\n";
  WriteFile(Ini(), text);

  auto form = MakeShownForm();
  // Both values differ from the ones in the file: "/old" becomes "/new" and MultiMode goes from 0
  // to 1. A save that left the old lines in place would fail below.
  Find<QLineEdit>(*form, "LabeledEditOutputDir")->setText(QStringLiteral("/new"));
  Find<QCheckBox>(*form, "CheckBoxMultiMode")->setChecked(true);
  EXPECT_TRUE(form->close());

  const std::vector<std::string> written = ReadLines(Ini());
  EXPECT_EQ(SectionLines(written, "UsesChangeList"), uses);
  EXPECT_EQ(SectionLines(written, "JavaClassNameChangeList"), names);
  // The two keys already there are updated in place; the others are added, each key once.
  std::map<std::string, std::string> common;
  for (const std::string& line : SectionLines(written, "Common")) {
    // Splits at the first "=", so a value that itself holds one stays whole.
    const size_t equals = line.find('=');
    ASSERT_NE(equals, std::string::npos) << line;
    // emplace reports false in second when the key is in the map already, which is how a key added
    // again instead of updated is found.
    EXPECT_TRUE(common.emplace(line.substr(0, equals), line.substr(equals + 1)).second)
        << "repeated: " << line;
  }
  // Eleven options, the output folder and the language. The section started with two of these
  // keys.
  EXPECT_EQ(common.size(), 13u);
  // operator[] would insert an empty value for a missing key, so these checks would then fail on
  // the comparison; the size is tested first for the same reason.
  EXPECT_EQ(common["OutputDir"], "/new");
  EXPECT_EQ(common["MultiMode"], "1");
  EXPECT_EQ(common["IsGetNoAccess"], "0");
}

TEST_F(WindowTest, ClosingClosesEvenWhenTheSettingsCannotBeWritten) {
  // A folder of that name cannot be opened as a file, whatever rights the user running the tests
  // has; a read-only file would still be writable for root. Opening the window has to cope with it
  // as well.
  fs::create_directories(Ini());  // a folder where the settings file should be
  auto form = MakeShownForm();
  EXPECT_TRUE(form->close());
  EXPECT_FALSE(form->isVisible());
  ASSERT_EQ(form->boxes.size(), 1u);
  const ShownBox& box = form->boxes[0];
  // Taken when the box was asked for. The window is hidden by now, so asking it here would say
  // nothing about the order.
  EXPECT_TRUE(box.windowVisible) << "the error is shown before the window goes";
  // That caption belongs to refused input. A failure to save must not look like something the user
  // typed wrong.
  EXPECT_NE(box.request.caption, QStringLiteral("停止"));
  EXPECT_EQ(box.request.icon, QMessageBox::Critical);
  EXPECT_TRUE(box.request.text.contains(Q(Ini()))) << box.request.text.toStdString();
}

TEST_F(WindowTest, WritesTheStartupNotes) {
  auto form = MakeForm();
  const std::vector<std::string> lines = MemoLines(*form);
  ASSERT_EQ(lines.size(), kStartupNoteCount);
  // Lines 1, 9 and 10 are the program's own; the others are fixed.
  const std::map<int, std::string> notes = {
      {2, "我用 AnalyzerAttributePool 读取所有的属性。字段的函数的还有属性本身的。代码统一了。"},
      {3, ""},
      {4, "个别会输出失败，目前无解。"},
      {5, "桥接无法调用的成员（名称带 $ 的、二维及以上数组的、静态的 init）不声明，原处留一行注释说明原因。"},
      {6, "个别参数的名称是无法获取到，如果您有该 JAVA 文件的 源代码，才能正确的知道参数名。"},
      {7,
       "选中【JAVA 接口翻译成 JI 开头】时，接口的名称开头是 JI 不是 J，以区分 JAVA对象 和 JAVA接口；"
       "参数、返回值和属性的类型里也用 JI。"},
      {8, ""},
      {11, "累死我了，CLASS 文件的格式太深奥了。"},
      {12, ""},
      {13,
       "uses 列表是完整的：RTL 已有的类取自它的单元（随附的 Delphi 11 清单，或 ini 的 Rtl），其余的类由"
       "【声明只被引用的外部类型】在单元里声明。"},
      {14, ""},
      {15,
       "在 ini 文件的 [UsesChangeList] 里头，左边是JAVA 的包的名称 . 分割，右边是 PAS 文件的名称，也是 . "
       "分割。"},
      {16, "JAVA 包名称可以右边不完整，PAS 文件的名称必须完整。"},
      {17, "JAVA 包名称左边相同的，长的排前头，否则无效。"},
      {18, "名称中的 $ 一律替换成 _。"},
      {19, ""},
      {20, "如果发现 USES 循环引用，只能把多个 PAS 合并在一起，其实 EMB 官方也是这样做的。"},
      {21, "虽然生成很多接口文件，但一般我们只用其中几个而已，不需要都去修改的，用哪个改哪个。"},
      {22, "当然如果您不嫌输出太多垃圾内容，可以选中【自动合并输出为一个 pas 文件】。"},
      {23, ""},
      {24, "有些接口没有权限信息，不选择下面的【获取没有权限(权限值为 0 )信息的接口】复选框会无法转出内容。"},
      {25, ""},
      {26, "设置文件：" + Ini()},
  };
  for (const auto& [number, text] : notes) {
    SCOPED_TRACE("line " + std::to_string(number));
    EXPECT_EQ(lines[number - 1], text);
  }
}

// A path text with "/" between its parts, whichever the system wrote: Windows joins some with "\\".
std::string Slashed(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Installed where it cannot write, the window reads the settings the installation has and saves
// the user's own copy of them, which it reads from then on.
TEST_F(WindowTest, InAFolderItCannotWriteTheWindowSavesTheUsersOwnSettings) {
  const std::string program = NewBase("usr/bin");
  const std::string shipped = NewBase("usr/share/brastokpas") + "brastokpas.ini";
  const std::string shippedText = "[UsesChangeList]\nandroid.app=Androidapi.JNI.App\n[Common]\nLanguage=en\n";
  WriteFile(shipped, shippedText);
  const std::string userFolder = base_ + "home/.config/brastokpas";
  const std::string user = userFolder + "/brastokpas.ini";
  testing::ScopedSettingsFolders folders(false, userFolder);

  auto form = MakeForm(program);
  EXPECT_EQ(form->CurrentLanguage(), Language::kEnglish) << "read from the shipped file";
  EXPECT_EQ(Slashed(MemoLines(*form)[kStartupNoteCount - 1]),
            Slashed("Settings file: " + user + " (read from " + shipped + " until it is first saved)"));
  EXPECT_TRUE(form->close());
  EXPECT_EQ(ReadLines(shipped),
            (std::vector<std::string>{"[UsesChangeList]", "android.app=Androidapi.JNI.App", "[Common]",
                                      "Language=en"}))
      << "the shipped file is only read";
  EXPECT_EQ(testing::FolderEntries(program), std::vector<std::string>{})
      << "nothing written beside the program";
  const std::vector<std::string> saved = ReadLines(user);
  EXPECT_EQ(SectionLines(saved, "UsesChangeList"),
            std::vector<std::string>{"android.app=Androidapi.JNI.App"});
  const std::vector<std::string> common = SectionLines(saved, "Common");
  EXPECT_NE(std::find(common.begin(), common.end(), "Language=en"), common.end());

  auto next = MakeForm(program);
  EXPECT_EQ(Slashed(next->IniFileName()), Slashed(user));
  EXPECT_EQ(Slashed(MemoLines(*next)[kStartupNoteCount - 1]), Slashed("Settings file: " + user));
}

// ---------------------------------------------------------------------------------------------
// The conversion run from the button

TEST_F(WindowTest, RefusesBadInputWithAStopBoxAndFocusesTheBoxToMend) {
  // A class file that converts without trouble, so that in the case of the missing output folder
  // the folder is the only thing left to refuse.
  const std::string classFile = testing::CompiledClass("classes-17", "org/sample/Counter");
  struct Case {
    const char* name;
    std::string input;  // "@" stands for the case's own folder
    bool outputExists;
    const char* text;
    const char* focus;
    bool settingsSaved;  // the format check comes after the settings are saved
  };
  // Each case breaks one thing and leaves the rest in order. The last one passes the checks on
  // names and folders and is caught when its contents are looked at, later than the others.
  const Case cases[] = {
      {"blank input", "   ", true, "请输入正确的文件名！", "LabeledEditFileName", false},
      {"input is a folder that does not exist", "@missing/", true, "请输入正确的文件名！", "LabeledEditFileName", false},
      {"input missing", "@missing.jar", true, "请输入正确的文件名！", "LabeledEditFileName", false},
      {"output folder missing", classFile, false, "输出路径不存在！", "LabeledEditOutputDir", false},
      {"jar that is no zip", "@lib.jar", true, "不支持的文件格式！", "LabeledEditFileName", true},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = NewBase("case" + std::to_string(index++));
    // Written in each case's folder, though just the last case names it. It exists and ends in
    // .jar, so only its contents can make it unacceptable.
    WriteFile(base + "lib.jar", "this is plain text, not an archive");
    std::string input = c.input;
    // The folder is known only inside the loop. "@missing.jar" in the third case becomes the path
    // of missing.jar in the folder case2.
    if (!input.empty() && input[0] == '@') input = base + input.substr(1);
    auto form = MakeShownForm(base);
    Find<QLineEdit>(*form, "LabeledEditFileName")->setText(Q(input));
    Find<QLineEdit>(*form, "LabeledEditOutputDir")->setText(Q(c.outputExists ? base : base + "nowhere"));
    // Puts the focus on a control that no case expects. Without this, a box that had the focus
    // from the start would pass although the refusal did not move it.
    Find<QCheckBox>(*form, "CheckBoxMultiMode")->setFocus();

    ConvertAndWait(*form);

    ASSERT_EQ(form->boxes.size(), 1u);
    const ShownBox& box = form->boxes[0];
    EXPECT_EQ(box.request.caption, QStringLiteral("停止"));
    // The Parts' line, and a second one naming what was refused (none for a blank box).
    const bool outputRefused = std::string(c.focus) == "LabeledEditOutputDir";
    // The refusal names the path without the blanks around it. The three blanks of the first case
    // trim to nothing, so its message stays at one line.
    const std::string trimmed(Trim(input));
    const std::string named = outputRefused ? "\n输出路径：" + base + "nowhere" : trimmed.empty() ? "" : "\n输入：" + trimmed;
    EXPECT_EQ(box.request.text, QString::fromUtf8(c.text) + Q(named));
    EXPECT_EQ(box.request.icon, QMessageBox::Critical);
    EXPECT_TRUE(box.request.stayOnTop);
    // Two moments are checked: the focus had moved before the box came up, and it is still there
    // after the box is gone.
    EXPECT_EQ(box.focus, QString::fromLatin1(c.focus)) << "focus when the box came up";
    ASSERT_NE(form->focusWidget(), nullptr);
    EXPECT_EQ(form->focusWidget()->objectName(), QString::fromLatin1(c.focus));
    EXPECT_TRUE(RunLines(*form).empty()) << "nothing is logged for refused input";
    // Separates refusals made before the settings are saved from the one made after.
    EXPECT_EQ(fs::exists(Ini(base)), c.settingsSaved);
  }
}

// The window has no box for them: the settings file's Rtl key and [KnownUnits] section say where the
// known declarations come from, read at every run, and saving [Common] keeps them.
TEST_F(WindowTest, RunTakesTheRtlAndKnownUnitsOfTheSettingsFileAndKeepsThemWhenItSaves) {
  const std::string base = NewBase("known");
  const std::string units = std::string(BRASTOK_FIXTURES_SRC) + "/known-units";
  WriteFile(base + "rtl.tsv", "com/example/Alpha\tJRtlAlpha\tRtl.Units\n");
  const std::vector<std::string> knownUnits = {"mine=" + units};
  WriteFile(Ini(base), "[Common]\nRtl=rtl.tsv\nMultiMode=1\n[KnownUnits]\n" + knownUnits[0] + "\n");
  auto form = MakeShownForm(base);
  Find<QLineEdit>(*form, "LabeledEditFileName")
      ->setText(Q(testing::CompiledClass("classes-17", "org/sample/Counter")));
  Find<QLineEdit>(*form, "LabeledEditOutputDir")->setText(Q(base));

  ConvertAndWait(*form);

  EXPECT_TRUE(form->boxes.empty());
  const std::vector<std::string> lines = RunLines(*form);
  const std::vector<std::string> opening = {
      "",
      "RTL：读自 " + base + "rtl.tsv，1 个类，1 个单元",  // relative to the settings file's folder
      "已知单元：" + units + "，7 个类，3 个单元",
      "已知声明：2 个类重复声明，只取第一个单元中的声明",
      "加载文件，请稍等...",
  };
  ASSERT_GE(lines.size(), opening.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + opening.size()), opening);
  // The run saved [Common] with the key in it, and left [KnownUnits] alone.
  std::vector<std::string> written = ReadLines(Ini(base));
  std::vector<std::string> common = SectionLines(written, "Common");
  EXPECT_EQ(std::count(common.begin(), common.end(), "Rtl=rtl.tsv"), 1) << "the Rtl key kept";
  EXPECT_EQ(common.size(), 14u) << "the window's 13 keys and Rtl";
  EXPECT_EQ(SectionLines(written, "KnownUnits"), knownUnits);

  // An edit of the settings file holds from the next run: an RTL that is not there is refused,
  // with no path box to go back to.
  std::string text;
  for (const std::string& line : written) text += (line == "Rtl=rtl.tsv" ? "Rtl=gone" : line) + "\n";
  WriteFile(Ini(base), text);
  Find<QCheckBox>(*form, "CheckBoxMultiMode")->setFocus();
  ConvertAndWait(*form);
  ASSERT_EQ(form->boxes.size(), 1u);
  EXPECT_EQ(form->boxes[0].request.caption, QStringLiteral("停止"));
  EXPECT_EQ(form->boxes[0].request.text, Q("已知单元的路径不存在！\nRTL：" + base + "gone"));
  EXPECT_NE(form->boxes[0].focus, QStringLiteral("LabeledEditFileName"));
  EXPECT_NE(form->boxes[0].focus, QStringLiteral("LabeledEditOutputDir"));
  written = ReadLines(Ini(base));
  common = SectionLines(written, "Common");
  EXPECT_EQ(std::count(common.begin(), common.end(), "Rtl=gone"), 1);
}

TEST_F(WindowTest, ConvertButtonRunsALooseClassFileIntoTheMemo) {
  const std::string output = NewBase("out");
  auto form = MakeShownForm();
  // Low enough that the run's lines pass the memo's height in any platform's font.
  form->resize(form->width(), 174 + 28 + 80);
  Find<QLineEdit>(*form, "LabeledEditFileName")
      ->setText(Q(" " + testing::CompiledClass("classes-17", "org/sample/Counter") + " "));
  Find<QLineEdit>(*form, "LabeledEditOutputDir")->setText(Q(output));

  ConvertAndWait(*form);

  const std::vector<std::string> expected = {
      "",
      "RTL：Delphi 11 Alexandria（随附），2,311 个类，37 个单元",
      "已知声明：10 个类重复声明，只取第一个单元中的声明",
      "加载文件，请稍等...",
      "开始转换，请稍等...",
      "开始转换，请稍等... Counter.class",
      "保存文件 Androidapi.JNI.org.sample.Counter.pas",
      "转换完毕，个别文件需要自己加 USES。",
  };
  EXPECT_EQ(RunLines(*form), expected);
  EXPECT_TRUE(form->boxes.empty());
  EXPECT_TRUE(fs::is_regular_file(output + "Androidapi.JNI.org.sample.Counter.pas"));
  // The run reads its input into memory: beside the program it writes the settings file alone.
  EXPECT_EQ(testing::FolderEntries(base_), (std::vector<std::string>{"brastokpas.ini", "out"}));
  // Every run saves the settings.
  const std::vector<std::string> common = SectionLines(ReadLines(Ini()), "Common");
  ASSERT_EQ(common.size(), 13u);
  EXPECT_EQ(common[0], "OutputDir=" + output);

  // The last line is in view and the caret at the very end.
  auto* memo = Find<QPlainTextEdit>(*form, "MemoInfo");
  EXPECT_TRUE(memo->textCursor().atEnd());
  EXPECT_GT(memo->verticalScrollBar()->maximum(), 0);
  EXPECT_TRUE(memo->viewport()->rect().contains(memo->cursorRect()))
      << "caret at y " << memo->cursorRect().y() << ", memo " << memo->viewport()->height() << " high";
}

TEST_F(WindowTest, ConvertButtonRunsTheSampleJarInMergedMode) {
  const std::string output = NewBase("out");
  auto form = MakeShownForm();
  Find<QLineEdit>(*form, "LabeledEditFileName")->setText(Q(std::string(BRASTOK_SAMPLES_DIR) + "/shapes.jar"));
  Find<QLineEdit>(*form, "LabeledEditOutputDir")->setText(Q(output));
  ASSERT_TRUE(Find<QCheckBox>(*form, "CheckBoxMultiMode")->isChecked());

  ConvertAndWait(*form);

  std::vector<std::string> expected = {"", "RTL：Delphi 11 Alexandria（随附），2,311 个类，37 个单元",
                                       "已知声明：10 个类重复声明，只取第一个单元中的声明",
                                       "加载文件，请稍等...", "开始转换，请稍等..."};
  for (const char* name :
       {"Canvas", "Circle", "Polygon$Builder", "Polygon$Colour", "Polygon", "Shape", "Square"}) {
    const std::string relative = std::string("com/example/shapes/") + name + ".class";
    expected.push_back("开始分析  " + relative);
    expected.push_back(relative + " 分析完毕");
  }
  expected.insert(expected.end(),
                  {"开始转换，请稍等... ", "开始保存文件", "保存文件 Androidapi.JNI.shapes.pas",
                   "转换完毕，个别文件需要自己加 USES。"});
  EXPECT_EQ(RunLines(*form), expected);
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(output))
    written.push_back(entry.path().filename().string());
  EXPECT_EQ(written, std::vector<std::string>{"Androidapi.JNI.shapes.pas"});
}

// Two windows started from one folder share their settings file, and nothing else: the second
// window's run, started while the first one converts, takes nothing of the first one's classes.
TEST_F(WindowTest, TwoWindowsOfOneFolderConvertSideBySide) {
  // Both runs write a unit of the same name, so each needs an output folder of its own.
  const std::string firstOutput = NewBase("first-out");
  const std::string secondOutput = NewBase("second-out");
  auto first = MakeShownForm();
  auto second = MakeShownForm();
  Find<QLineEdit>(*first, "LabeledEditFileName")->setText(Q(std::string(BRASTOK_SAMPLES_DIR) + "/shapes.jar"));
  Find<QLineEdit>(*first, "LabeledEditOutputDir")->setText(Q(firstOutput));
  Find<QLineEdit>(*second, "LabeledEditFileName")->setText(Q(std::string(BRASTOK_SAMPLES_DIR) + "/shapes.aar"));
  Find<QLineEdit>(*second, "LabeledEditOutputDir")->setText(Q(secondOutput));
  // Both runs go at once, each on a thread of its own: the second starts while the first is under
  // way (a run ends only when the window takes its last report).
  Click(Find<QPushButton>(*first, "ButtonConvert"));
  // The press returns with the run still going, and no events are waited for before the second
  // press, so the first window cannot have taken its last report in between.
  EXPECT_TRUE(first->RunUnderWay());
  Click(Find<QPushButton>(*second, "ButtonConvert"));
  EXPECT_TRUE(first->RunUnderWay()) << "the second run started during the first";
  // The event loop is shared, so waiting for the first window also handles the reports of the
  // second; the second wait may find its run over already.
  ASSERT_TRUE(WaitForRunEnd(*first));
  ASSERT_TRUE(WaitForRunEnd(*second));
  EXPECT_EQ(second->convertClicks, 1);
  // Plain pointers, because an initializer list copies its elements and unique_ptr cannot be
  // copied.
  for (const auto* form : {first.get(), second.get()}) {
    const std::vector<std::string> lines = RunLines(*form);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "转换完毕，个别文件需要自己加 USES。");
    // Seven classes in either archive. A class that slipped over from the other window's run would
    // raise one count.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find(" 分析完毕") != std::string::npos; }),
              7);
  }
  for (const std::string& output : {firstOutput, secondOutput}) {
    SCOPED_TRACE(output);
    const std::string unit = testing::ReadFileBytes(output + "Androidapi.JNI.shapes.pas");
    size_t classes = 0;
    // Counts the places where the text occurs, going on one character after each match. The
    // expected 7 means one for each class of the sample.
    for (size_t at = unit.find("TJavaGenericImport<"); at != std::string::npos;
         at = unit.find("TJavaGenericImport<", at + 1))
      ++classes;
    EXPECT_EQ(classes, 7u);
  }
}

// A stored jar of `entries`, to be put inside another archive.
std::string JarBytes(const std::vector<testing::ZipEntry>& entries) { return testing::BuildZip(entries); }

TEST_F(WindowTest, ConvertButtonReportsWhatAnArchiveHolds) {
  using namespace testing::logtext;
  using testing::Analysed;
  using testing::MergedSaved;
  using testing::RunLog;
  using testing::Saved;
  const std::string inputs = NewBase("inputs");
  auto write = [&](const std::string& name, const std::vector<testing::ZipEntry>& entries) {
    WriteFile(inputs + name, testing::BuildZip(entries));
    return inputs + name;
  };
  // classes.jar and a jar of libs/ that repeats one of its entry names and adds a class of its own.
  const std::string classesJar = JarBytes({{"a/Main.class", testing::ClassBytes("a/Main")},
                                           {"a/Dup.class", testing::ClassBytes("a/Dup", "fromClassesJar")}});
  const std::string extraJar = JarBytes({{"a/Dup.class", testing::ClassBytes("a/Dup", "fromExtra")},
                                         {"b/Extra.class", testing::ClassBytes("b/Extra")}});
  struct Case {
    const char* why;
    std::string input;
    bool merged;
    std::vector<std::string> log;
    std::vector<std::string> units;
    std::string error;  // the start of the error box's text, "" for none
  };
  const std::vector<Case> cases = {
      {"an Android library with libs/, merged",
       write("lib.aar", {{"AndroidManifest.xml", "<manifest/>"},
                         {"classes.jar", classesJar},
                         {"libs/extra.jar", extraJar, testing::kDeflated}}),
       true,
       RunLog({Analysed("a/Dup.class"), Analysed("a/Dup_2.class"), Analysed("a/Main.class"),
               Analysed("b/Extra.class"), MergedSaved("Androidapi.JNI.lib.pas")}),
       {"Androidapi.JNI.lib.pas"},
       ""},
      {"an Android library without libs/, a unit per class",
       write("plain.aar",
             {{"AndroidManifest.xml", "<manifest/>"}, {"classes.jar", classesJar}, {"res/", ""}}),
       false,
       RunLog({Saved("a/Dup.class", "Androidapi.JNI.a.Dup"), Saved("a/Main.class", "Androidapi.JNI.a.Main")}),
       {"Androidapi.JNI.a.Dup.pas", "Androidapi.JNI.a.Main.pas"},
       ""},
      {"a zip with no class file",
       write("resources.zip", {{"res/a.txt", "text"}, {"META-INF/MANIFEST.MF", "x"}}),
       true,
       testing::NothingToConvertLog(),
       {},
       ""},
      {"an app, its classes in classes.dex, merged",
       write("myapp.apk", {{"AndroidManifest.xml", "<manifest/>"},
                           {"classes.dex", testing::ReadFileBytes(testing::DexFixture("androidlib"))}}),
       true,
       RunLog({Analysed("myapp.apk!classes.dex!com/example/androidlib/MainActivity.class"),
               Analysed("myapp.apk!classes.dex!com/example/androidlib/Preferences.class"),
               MergedSaved("Androidapi.JNI.myapp.pas")}),
       {"Androidapi.JNI.myapp.pas"},
       ""},
      {"a DEX file, a unit per class",
       testing::DexFixture("androidlib"),
       false,
       RunLog({Saved("androidlib.dex!com/example/androidlib/MainActivity.class",
                     "Androidapi.JNI.com.example.androidlib.MainActivity"),
               Saved("androidlib.dex!com/example/androidlib/Preferences.class",
                     "Androidapi.JNI.com.example.androidlib.Preferences")}),
       {"Androidapi.JNI.com.example.androidlib.MainActivity.pas",
        "Androidapi.JNI.com.example.androidlib.Preferences.pas"},
       ""},
      {"an app whose classes.dex is cut short",
       write("app.apk",
             {{"AndroidManifest.xml", "<manifest/>"}, {"classes.dex", std::string("dex\n035\0", 8)}}),
       true,
       testing::NothingToConvertLog({"app.apk!classes.dex" + testing::logtext::kFileError +
                                     "damaged dex file: the header needs 112 bytes, the file has 8"}),
       {},
       ""},
      {"an Android library whose classes.jar is damaged",
       write("damaged.aar",
             {{"AndroidManifest.xml", "<manifest/>"}, {"classes.jar", "no zip archive at all"}}),
       true,
       testing::RunStart(),
       {},
       "cannot open archive " + inputs + "damaged.aar!classes.jar: "},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string name = "case" + std::to_string(index++);
    const std::string base = NewBase(name);
    const std::string output = NewBase(name + "-out");
    auto form = MakeShownForm(base);
    Find<QLineEdit>(*form, "LabeledEditFileName")->setText(Q(c.input));
    Find<QLineEdit>(*form, "LabeledEditOutputDir")->setText(Q(output));
    Find<QCheckBox>(*form, "CheckBoxMultiMode")->setChecked(c.merged);

    ConvertAndWait(*form);

    EXPECT_EQ(RunLines(*form), c.log);
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(output))
      written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, c.units);
    if (c.error.empty()) {
      EXPECT_TRUE(form->boxes.empty());
      EXPECT_EQ(testing::FolderEntries(base), std::vector<std::string>{"brastokpas.ini"});
    } else {
      ASSERT_EQ(form->boxes.size(), 1u);
      const MessageBoxRequest& box = form->boxes[0].request;
      EXPECT_EQ(box.caption, QStringLiteral("Brastok Pas"));
      EXPECT_EQ(box.icon, QMessageBox::Critical);
      EXPECT_TRUE(box.text.startsWith(Q(c.error))) << box.text.toStdString();
      EXPECT_GT(box.text.size(), Q(c.error).size()) << "libzip's reason follows";
    }
  }
}

TEST_F(WindowTest, SampleLibraryGivesTheSameMergedUnitAsTheSampleJar) {
  std::vector<std::string> logs[2];
  std::vector<std::string> units[2];
  const char* inputs[2] = {"shapes.jar", "shapes.aar"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(inputs[i]);
    const std::string output = NewBase(std::string("out-") + inputs[i]);
    // Both windows use the test's own folder, so the second one starts from the settings the first
    // run saved. The input and output boxes are set again for that reason.
    auto form = MakeShownForm();
    Find<QLineEdit>(*form, "LabeledEditFileName")
        ->setText(Q(std::string(BRASTOK_SAMPLES_DIR) + "/" + inputs[i]));
    Find<QLineEdit>(*form, "LabeledEditOutputDir")->setText(Q(output));
    ConvertAndWait(*form);
    logs[i] = RunLines(*form);
    // The raw bytes would not match: the box for stable GUIDs is unchecked by design, and then the
    // GUIDs differ from one conversion to the next.
    units[i] = testing::MaskedLines(testing::ReadFileBytes(output + "Androidapi.JNI.shapes.pas"));
    EXPECT_TRUE(form->boxes.empty());
  }
  // Keeps the comparison below from passing on two empty logs; the line count further down does
  // the same for the units.
  ASSERT_FALSE(logs[0].empty());
  EXPECT_EQ(logs[0].back(), "转换完毕，个别文件需要自己加 USES。");
  EXPECT_EQ(logs[1], logs[0]);
  ASSERT_GT(units[0].size(), 100u);
  EXPECT_EQ(units[1], units[0]);
}

TEST_F(WindowTest, PressDuringARunDoesNotStartASecondRun) {
  const std::string output = NewBase("out");
  auto form = MakeShownForm();
  Find<QLineEdit>(*form, "LabeledEditFileName")->setText(Q(std::string(BRASTOK_SAMPLES_DIR) + "/shapes.jar"));
  Find<QLineEdit>(*form, "LabeledEditOutputDir")->setText(Q(output));
  auto* button = Find<QPushButton>(*form, "ButtonConvert");

  // During the run the convert button is disabled and the stop button shows; presses of the convert
  // button go nowhere.
  Click(button);
  // The press has returned and the run is still going, so the conversion does not run inside the
  // click handler.
  ASSERT_TRUE(form->RunUnderWay());
  EXPECT_FALSE(button->isEnabled());
  EXPECT_TRUE(Find<QPushButton>(*form, "ButtonStop")->isVisible());
  Click(button);
  Click(button);
  ASSERT_TRUE(WaitForRunEnd(*form));
  // The two extra presses did not reach the handler at all, so it is the disabled button that
  // stops them and not a check inside the handler.
  EXPECT_EQ(form->convertClicks, 1);
  const std::vector<std::string> lines = RunLines(*form);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "加载文件，请稍等..."), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "转换完毕，个别文件需要自己加 USES。"), 1);
  EXPECT_EQ(lines.back(), "转换完毕，个别文件需要自己加 USES。");
  EXPECT_TRUE(form->boxes.empty());

  // Once the run is over, the button starts runs again, and the stop button is gone.
  EXPECT_TRUE(button->isEnabled());
  EXPECT_FALSE(Find<QPushButton>(*form, "ButtonStop")->isVisible());
  ConvertAndWait(*form);
  const std::vector<std::string> after = RunLines(*form);
  // A new run adds its lines below those of the run before, so the closing line now stands there
  // twice.
  EXPECT_EQ(std::count(after.begin(), after.end(), "转换完毕，个别文件需要自己加 USES。"), 2);
}

TEST_F(WindowTest, ErrorEndingARunIsShownAndTheWindowStaysUsable) {
  fs::create_directories(Ini());  // the settings cannot be saved, which ends the run
  const std::string output = NewBase("out");
  auto form = MakeShownForm();
  Find<QLineEdit>(*form, "LabeledEditFileName")
      ->setText(Q(testing::CompiledClass("classes-17", "org/sample/Counter")));
  Find<QLineEdit>(*form, "LabeledEditOutputDir")->setText(Q(output));

  ConvertAndWait(*form);
  ASSERT_EQ(form->boxes.size(), 1u);
  EXPECT_NE(form->boxes[0].request.caption, QStringLiteral("停止"));
  EXPECT_EQ(form->boxes[0].request.icon, QMessageBox::Critical);
  EXPECT_TRUE(form->boxes[0].request.text.contains(Q(Ini()))) << form->boxes[0].request.text.toStdString();
  // Saving the settings comes before the first log line, so this failure leaves no trace in the
  // memo.
  EXPECT_TRUE(RunLines(*form).empty());

  // Removes the empty folder that stood in the way, so the same window can save on the next press.
  fs::remove(Ini());
  ConvertAndWait(*form);
  // Still the one box from the first attempt.
  EXPECT_EQ(form->boxes.size(), 1u);
  ASSERT_FALSE(RunLines(*form).empty());
  EXPECT_EQ(RunLines(*form).back(), "转换完毕，个别文件需要自己加 USES。");
}

// ---------------------------------------------------------------------------------------------
// Progress, stop and the summary

// True when the status row counts a run under way: "N / TOTAL 个类  m:ss" with 0 < N < TOTAL.
bool CountsMidRun(const QWidget& form) {
  // The label alone is not enough, because it could show a count at the very start or end of a
  // run; the bar gives the numbers.
  const QString text = Find<QLabel>(form, "LabelProgress")->text();
  const auto* bar = Find<QProgressBar>(form, "ProgressRun");
  // A maximum of 0 means that no total is known yet. With a total of 7, the values 1 to 6 count as
  // mid-run, while 0 and 7 do not.
  return text.contains(QStringLiteral(" 个类  ")) && bar->maximum() > 0 && bar->value() > 0 &&
         bar->value() < bar->maximum();
}

TEST_F(WindowTest, StatusRowCountsTheClassesAndEndsWithTheSummary) {
  const std::string output = NewBase("out");
  auto form = MakeShownForm();
  Find<QLineEdit>(*form, "LabeledEditFileName")->setText(Q(std::string(BRASTOK_SAMPLES_DIR) + "/shapes.jar"));
  Find<QLineEdit>(*form, "LabeledEditOutputDir")->setText(Q(output));
  ConvertAndWait(*form);
  auto* bar = Find<QProgressBar>(*form, "ProgressRun");
  // The total is the number of classes in the jar, and the bar stays full after the run.
  EXPECT_EQ(bar->maximum(), 7);
  EXPECT_EQ(bar->value(), 7);
  const QString summary = Find<QLabel>(*form, "LabelProgress")->text();
  // The elapsed time differs from run to run, so the text is checked up to it here and after it
  // below.
  EXPECT_TRUE(summary.startsWith(QStringLiteral("小结：转换 7 个类，过滤掉 0 个，失败 0 个，写出 1 个单元，用时 ")))
      << summary.toStdString();
  EXPECT_TRUE(summary.endsWith(QStringLiteral(" 秒。"))) << summary.toStdString();
  // The log itself is the Parts' own, without the summary.
  EXPECT_EQ(RunLines(*form).back(), "转换完毕，个别文件需要自己加 USES。");
}

// A run of java.base is stopped from the status row: in merged mode (held before it reads) no unit
// is written; in single mode (held once its first units are saved) the units written so far stay,
// whole. The log says it stopped, and nothing else is left anywhere.
TEST_F(WindowTest, StopButtonEndsTheRunAtTheNextClass) {
  for (const bool merged : {true, false}) {
    SCOPED_TRACE(merged ? "merged" : "single");
    const std::string base = NewBase(merged ? "merged" : "single");
    const std::string output = NewBase(std::string(merged ? "merged" : "single") + "-out");
    auto form = MakeShownForm(base);
    form->hold = merged ? RunHold::BeforeReading() : RunHold::AtGuid(2000);
    Find<QLineEdit>(*form, "LabeledEditFileName")->setText(Q(testing::JavaBaseJar()));
    Find<QLineEdit>(*form, "LabeledEditOutputDir")->setText(Q(output));
    Find<QCheckBox>(*form, "CheckBoxMultiMode")->setChecked(merged);
    auto* stop = Find<QPushButton>(*form, "ButtonStop");
    EXPECT_FALSE(stop->isVisible());

    Click(Find<QPushButton>(*form, "ButtonConvert"));
    ASSERT_TRUE(stop->isVisible());
    ASSERT_TRUE(WaitFor([&] { return form->hold->Reached(); }, std::chrono::seconds(120)));
    if (!merged) {
      ASSERT_TRUE(WaitFor([&] { return CountsMidRun(*form); })) << "the status row counts the held run";
    }
    Click(stop);
    EXPECT_FALSE(stop->isEnabled()) << "pressed once";
    form->hold->Release();
    ASSERT_TRUE(WaitForRunEnd(*form));

    const std::vector<std::string> lines = RunLines(*form);
    EXPECT_EQ(lines.back(), "转换已停止。");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "转换完毕，个别文件需要自己加 USES。"), 0);
    EXPECT_TRUE(Find<QLabel>(*form, "LabelProgress")->text().startsWith(QStringLiteral("小结（已停止）：")));
    EXPECT_FALSE(stop->isVisible());
    EXPECT_TRUE(Find<QPushButton>(*form, "ButtonConvert")->isEnabled());
    EXPECT_TRUE(form->boxes.empty());
    const std::vector<std::string> units = testing::FolderEntries(output);
    const long saved = std::count_if(lines.begin(), lines.end(),
                                     [](const std::string& line) { return line.rfind("保存文件 ", 0) == 0; });
    if (merged) {
      EXPECT_EQ(units, std::vector<std::string>{});
    } else {
      EXPECT_GT(saved, 0);
      EXPECT_EQ(static_cast<long>(units.size()), saved);
      for (const std::string& unit : units) {
        EXPECT_EQ(testing::UnitFileProblem(testing::ReadFileBytes(output + unit)), "") << unit;
      }
    }
    EXPECT_EQ(testing::FolderEntries(base),
              (std::vector<std::string>{"brastokpas.ini"}));  // nothing but the settings beside the program
  }
}

TEST_F(WindowTest, ClosingDuringARunAsksAndStopsItBeforeClosing) {
  const std::string output = NewBase("out");
  auto form = MakeShownForm();
  form->hold = RunHold::BeforeReading();
  Find<QLineEdit>(*form, "LabeledEditFileName")->setText(Q(testing::JavaBaseJar()));
  Find<QLineEdit>(*form, "LabeledEditOutputDir")->setText(Q(output));
  Click(Find<QPushButton>(*form, "ButtonConvert"));
  ASSERT_TRUE(WaitFor([&] { return form->hold->Reached(); }, std::chrono::seconds(120)));
  ASSERT_TRUE(form->RunUnderWay());

  // Answered no: the run goes on and the window stays.
  form->stopAnswer = false;
  EXPECT_FALSE(form->close());
  EXPECT_EQ(form->stopQuestions, 1);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(form->RunUnderWay());

  // Answered yes: the run stops at its next step, and then the window closes.
  form->stopAnswer = true;
  EXPECT_FALSE(form->close()) << "the window waits for the run";
  EXPECT_EQ(form->stopQuestions, 2);
  EXPECT_TRUE(form->isVisible());
  form->hold->Release();
  ASSERT_TRUE(WaitForRunEnd(*form));
  ASSERT_TRUE(WaitFor([&] { return !form->isVisible(); }));
  EXPECT_EQ(RunLines(*form).back(), "转换已停止。");
  EXPECT_EQ(testing::FolderEntries(output), std::vector<std::string>{});
  EXPECT_NE(ReadLines(Ini()).size(), 0u) << "closing saved the settings";
}

// A window destroyed during a run (the program ends) stops the run and waits for it.
TEST_F(WindowTest, WindowDestroyedDuringARunLeavesNoHalfWrittenUnit) {
  // Declared outside the inner block, because the folder is examined after the window is gone.
  const std::string output = NewBase("out");
  {
    auto form = MakeShownForm();
    Find<QLineEdit>(*form, "LabeledEditFileName")->setText(Q(testing::JavaBaseJar()));
    Find<QLineEdit>(*form, "LabeledEditOutputDir")->setText(Q(output));
    Click(Find<QPushButton>(*form, "ButtonConvert"));
    ASSERT_TRUE(form->RunUnderWay());
  }
  // Checked at once and without waiting. That is sound only because the destructor does not return
  // before the run has ended; otherwise a unit could still appear after the check.
  EXPECT_EQ(testing::FolderEntries(output), std::vector<std::string>{});
}

// ---------------------------------------------------------------------------------------------
// English

// Han characters and the full-width punctuation that Chinese text uses.
bool HasChinese(const QString& text) {
  // Looks at single UTF-16 units. Punctuation counts as well as characters: the full-width colon
  // U+FF1A lies in the last range and the full stop U+3002 in the middle one. An empty text has
  // none and gives false.
  return std::any_of(text.begin(), text.end(), [](QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3000 && u <= 0x303F) || (u >= 0xFF00 && u <= 0xFFEF);
  });
}

TEST_F(WindowTest, LanguageChoiceSpeaksEnglishEverywhereAndIsKept) {
  const std::string output = NewBase("out");
  auto form = MakeShownForm();
  auto* combo = Find<QComboBox>(*form, "ComboLanguage");
  // The choice is named in both languages, so that either reader finds it.
  EXPECT_EQ(Find<QLabel>(*form, "LabelLanguage")->text(), QStringLiteral("语言 / Language:"));
  EXPECT_EQ(combo->itemText(0), QStringLiteral("中文"));
  EXPECT_EQ(combo->itemText(1), QStringLiteral("English"));
  EXPECT_EQ(combo->currentIndex(), 0);

  combo->setCurrentIndex(1);
  EXPECT_EQ(form->CurrentLanguage(), Language::kEnglish);
  // Every caption of the window, and the startup notes, now in English.
  for (const QWidget* widget : form->findChildren<QWidget*>()) {
    if (widget == combo || widget->objectName() == QStringLiteral("LabelLanguage")) continue;
    SCOPED_TRACE(widget->objectName().toStdString());
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
      EXPECT_FALSE(HasChinese(label->text())) << label->text().toStdString();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
      EXPECT_FALSE(HasChinese(button->text())) << button->text().toStdString();
    }
  }
  EXPECT_EQ(Find<QPushButton>(*form, "ButtonConvert")->text(), QStringLiteral("Convert"));
  EXPECT_EQ(Find<QCheckBox>(*form, "CheckBoxMultiMode")->text(), QStringLiteral("Merge into one pas file"));
  const std::vector<std::string> notes = MemoLines(*form);
  ASSERT_EQ(notes.size(), kStartupNoteCount);
  EXPECT_EQ(notes[0], "Brastok Pas: turns Java class files into Delphi Android JNI units.");
  EXPECT_EQ(notes.back(), "Settings file: " + Ini());
  for (const std::string& note : notes) EXPECT_FALSE(HasChinese(Q(note))) << note;
  // The English captions fit their boxes, which stay on the panel and off each other.
  for (const OptionBox& option : kOptionBoxes) {
    SCOPED_TRACE(option.box);
    auto* box = Find<QCheckBox>(*form, option.box);
    EXPECT_GE(box->width(), box->sizeHint().width());
    EXPECT_LE(box->geometry().right(), Find<QWidget>(*form, "pnl1")->width() - 1);
  }
  EXPECT_FALSE(Find<QWidget>(*form, "CheckBoxStableGUIDs")->geometry().intersects(Find<QWidget>(*form, "LabelLanguage")->geometry()));

  // The run speaks English, and the dialogs and questions too.
  Find<QLineEdit>(*form, "LabeledEditFileName")->setText(Q(testing::CompiledClass("classes-17", "org/sample/Counter")));
  Find<QLineEdit>(*form, "LabeledEditOutputDir")->setText(Q(output));
  ConvertAndWait(*form);
  EXPECT_EQ(RunLines(*form),
            (std::vector<std::string>{
                "",
                "RTL: Delphi 11 Alexandria (shipped), 2,311 classes in 37 units",
                "Known declarations: 10 classes declared twice, taken from the first unit only",
                "Loading the files, please wait...",
                "Converting, please wait...",
                "Converting, please wait... Counter.class",
                "Saving Androidapi.JNI.org.sample.Counter.pas",
                "Finished; a few units may need units added to their uses clause by hand.",
            }));
  EXPECT_TRUE(Find<QLabel>(*form, "LabelProgress")->text().startsWith(QStringLiteral("Summary: 1 class converted, ")));
  const std::unique_ptr<QFileDialog> dialog = MakeOpenDialogJar(form.get(), Language::kEnglish);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose a JAR or CLASS file"));
  for (const QString& filter : dialog->nameFilters()) EXPECT_FALSE(HasChinese(filter)) << filter.toStdString();
  Find<QLineEdit>(*form, "LabeledEditFileName")->setText(QStringLiteral("/no/such/file.jar"));
  ConvertAndWait(*form);
  ASSERT_EQ(form->boxes.size(), 1u);
  EXPECT_EQ(form->boxes[0].request.caption, QStringLiteral("Cannot convert"));
  EXPECT_EQ(form->boxes[0].request.text,
            QStringLiteral("Please give a file or folder that exists!\nInput: /no/such/file.jar"));

  // The choice is saved, and the next window opens in it.
  EXPECT_TRUE(form->close());
  EXPECT_EQ(SectionLines(ReadLines(Ini()), "Common").back(), "Language=en");
  auto next = MakeForm();
  EXPECT_EQ(next->CurrentLanguage(), Language::kEnglish);
  EXPECT_EQ(Find<QComboBox>(*next, "ComboLanguage")->currentIndex(), 1);
  EXPECT_EQ(Find<QPushButton>(*next, "ButtonConvert")->text(), QStringLiteral("Convert"));

  // Back to Chinese: the Parts' captions again.
  Find<QComboBox>(*next, "ComboLanguage")->setCurrentIndex(0);
  EXPECT_EQ(Find<QPushButton>(*next, "ButtonConvert")->text(), QStringLiteral("开始转换"));
  EXPECT_EQ(MemoLines(*next)[0], "Brastok Pas：把 Java 的 class 文件转换成 Delphi Android JNI 单元。");
}

// Every text the window shows has its English translation in the translation file.
TEST_F(WindowTest, EveryWindowTextHasAnEnglishTranslation) {
  for (const OptionRow& row : kOptionTable) {
    SCOPED_TRACE(row.key);
    EXPECT_FALSE(HasChinese(WindowText("Options", row.caption, Language::kEnglish)));
  }
  auto form = MakeForm();
  QStringList notes = Find<QPlainTextEdit>(*form, "MemoInfo")->toPlainText().split(QLatin1Char('\n'));
  notes.removeLast();  // the note that names the settings file, made from the texts below
  for (const QString& line : notes) {
    SCOPED_TRACE(line.toStdString());
    EXPECT_FALSE(HasChinese(WindowText("StartupNotes", line.toUtf8().constData(), Language::kEnglish)));
  }
  for (const char* note : {"设置文件：%1", "设置文件：%1（首次保存前从 %2 读取）"}) {
    SCOPED_TRACE(note);
    EXPECT_FALSE(HasChinese(WindowText("StartupNotes", note, Language::kEnglish)));
  }
}

// ---------------------------------------------------------------------------------------------
// Inputs and outputs

TEST_F(WindowTest, MissingOutputFolderIsCreatedAfterOneQuestion) {
  const std::string input = testing::CompiledClass("classes-17", "org/sample/Counter");
  for (const bool create : {true, false}) {
    SCOPED_TRACE(create ? "created" : "declined");
    const std::string base = NewBase(create ? "yes" : "no");
    // Two levels are missing, "new" and "units" inside it, so creating the folder has to make its
    // parents as well.
    const std::string output = base + "new/units";
    auto form = MakeShownForm(base);
    form->createAnswer = create;
    Find<QLineEdit>(*form, "LabeledEditFileName")->setText(Q(input));
    Find<QLineEdit>(*form, "LabeledEditOutputDir")->setText(Q(" " + output + " "));
    ConvertAndWait(*form);
    // Asked once, and with the path already trimmed of the blanks typed around it.
    EXPECT_EQ(form->createQuestions, std::vector<QString>{Q(output)});
    if (create) {
      EXPECT_TRUE(form->boxes.empty());
      EXPECT_TRUE(fs::is_regular_file(output + "/Androidapi.JNI.org.sample.Counter.pas"));
    } else {
      ASSERT_EQ(form->boxes.size(), 1u);
      EXPECT_EQ(form->boxes[0].request.text, Q("输出路径不存在！\n输出路径：" + output));
      // Checks the upper of the two levels, so a refusal that had made half of the path would be
      // noticed.
      EXPECT_FALSE(fs::exists(base + "new"));
    }
  }
  // No question when the input is missing: its refusal comes first, as before.
  auto form = MakeShownForm();
  Find<QLineEdit>(*form, "LabeledEditFileName")->setText(QStringLiteral("/no/such.jar"));
  Find<QLineEdit>(*form, "LabeledEditOutputDir")->setText(Q(base_ + "nowhere"));
  ConvertAndWait(*form);
  // Both the input and the output are wrong here. A question about the folder would be pointless
  // while the input cannot be used.
  EXPECT_TRUE(form->createQuestions.empty());
  ASSERT_EQ(form->boxes.size(), 1u);
  EXPECT_EQ(form->boxes[0].request.text, QStringLiteral("请输入正确的文件名！\n输入：/no/such.jar"));
}

TEST_F(WindowTest, FileOrFolderDroppedOnTheWindowBecomesTheInput) {
  // The jar named below is never created: taking a dropped file just fills in the boxes and does
  // not open it.
  const std::string folder = NewBase("classes");
  auto form = MakeShownForm();
  Find<QLineEdit>(*form, "LabeledEditOutputDir")->setText(QStringLiteral("/no/such/folder"));
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(Q(folder + "lib.jar"))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // sendEvent delivers the event directly and returns when it is handled, so no real drag is
  // needed and the result can be read at once.
  QApplication::sendEvent(form.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form.get(), &drop);
  EXPECT_EQ(Find<QLineEdit>(*form, "LabeledEditFileName")->text(), Q(folder + "lib.jar"));
  // The box named a folder that does not exist, so it gets the same suggestion as after the file
  // dialog: "JNI" beside the dropped file.
  EXPECT_EQ(Find<QLineEdit>(*form, "LabeledEditOutputDir")->text(), Q(folder + "JNI"));

  // Text that is no file is not taken.
  QMimeData text;
  text.setText(QStringLiteral("hello"));
  QDragEnterEvent textEnter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form.get(), &textEnter);
  // The refusal comes when the drag enters the window, before anything could be dropped.
  EXPECT_FALSE(textEnter.isAccepted());
}

// ---------------------------------------------------------------------------------------------
// The browse buttons

TEST_F(WindowTest, ChoosingAnInputFileSuggestsAFolderBesideItOnlyWhenTheOutputBoxNamesNone) {
  const std::string inputDir = NewBase("in");
  const std::string existing = NewBase("existing");
  const QString jar = Q(inputDir + "lib.jar");
  WriteFile(inputDir + "lib.jar", "");
  struct Case {
    const char* name;
    // Without a value the dialog counts as cancelled; that differs from a dialog that returned an
    // empty name.
    std::optional<QString> chosen;
    QString outputBefore;
    QString fileAfter;
    QString outputAfter;
  };
  // The deciding point is whether the box names an existing folder once trimmed. With blanks
  // around an existing folder the text is left exactly as typed, blanks included.
  const Case cases[] = {
      {"box names no folder", jar, Q(base_ + "nowhere"), jar, Q(inputDir + "JNI")},
      {"box is empty", jar, QString(), jar, Q(inputDir + "JNI")},
      {"box names a folder", jar, Q(existing), jar, Q(existing)},
      {"folder named with blanks around", jar, Q("  " + existing + "  "), jar, Q("  " + existing + "  ")},
      {"dialog cancelled", std::nullopt, Q(base_ + "nowhere"), QStringLiteral("kept"), Q(base_ + "nowhere")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = MakeShownForm();
    form->inputChoice = c.chosen;
    // A recognisable old value, so the cancelled case can show that the box was not cleared.
    Find<QLineEdit>(*form, "LabeledEditFileName")->setText(QStringLiteral("kept"));
    Find<QLineEdit>(*form, "LabeledEditOutputDir")->setText(c.outputBefore);

    Click(Find<QPushButton>(*form, "ButtonSelectJarFile"));

    EXPECT_EQ(Find<QLineEdit>(*form, "LabeledEditFileName")->text(), c.fileAfter);
    EXPECT_EQ(Find<QLineEdit>(*form, "LabeledEditOutputDir")->text(), c.outputAfter);
    EXPECT_FALSE(fs::exists(inputDir + "JNI")) << "the suggested folder is not made";
    EXPECT_TRUE(form->boxes.empty());
  }
}

TEST_F(WindowTest, SuggestedFolderIsRefusedUntilItExists) {
  const std::string inputDir = NewBase("in");
  const std::string classFile = inputDir + "Counter.class";
  // A copy in the test's folder, because the suggestion is made beside the input and must not
  // point into the folder of the compiled samples.
  fs::copy_file(testing::CompiledClass("classes-17", "org/sample/Counter"), classFile);
  auto form = MakeShownForm();
  form->inputChoice = Q(classFile);
  Find<QLineEdit>(*form, "LabeledEditOutputDir")->setText(QString());
  Click(Find<QPushButton>(*form, "ButtonSelectJarFile"));
  // The window offers to create the folder, and the test window answers no unless told otherwise,
  // so the run is refused.
  ConvertAndWait(*form);
  ASSERT_EQ(form->createQuestions.size(), 1u) << "offered to create it, and declined";
  ASSERT_EQ(form->boxes.size(), 1u);
  EXPECT_EQ(form->boxes[0].request.text, Q("输出路径不存在！\n输出路径：" + inputDir + "JNI"));

  fs::create_directories(inputDir + "JNI");
  ConvertAndWait(*form);
  // Still the one box from the first attempt: with the folder in place the second press needs no
  // question and gets no refusal.
  EXPECT_EQ(form->boxes.size(), 1u);
  EXPECT_TRUE(fs::is_regular_file(inputDir + "JNI/Androidapi.JNI.org.sample.Counter.pas"));
}

TEST_F(WindowTest, FolderPickerStartsAtTheTrimmedBoxAndReplacesItOnOk) {
  const std::string chosen = NewBase("chosen");
  auto form = MakeShownForm();
  auto* output = Find<QLineEdit>(*form, "LabeledEditOutputDir");
  auto* button = Find<QPushButton>(*form, "ButtonSelectOutputDir");
  output->setText(Q("  " + base_ + "  "));

  Click(button);  // cancelled
  // Cancelling leaves the text as typed, blanks included; the trimming applied to the picker's
  // start and not to the box.
  EXPECT_EQ(output->text(), Q("  " + base_ + "  "));

  form->folderChoice = Q(chosen);  // as the picker may give it, with a trailing "/"
  Click(button);
  // The box gets the folder without the trailing "/", so "chosen/" arrives as "chosen".
  EXPECT_EQ(output->text(), Q(base_ + "chosen"));

  // The cancelled picker is recorded too, so the first entry belongs to it.
  ASSERT_EQ(form->folderStarts.size(), 2u);
  EXPECT_EQ(form->folderStarts[0], Q(base_));
}

TEST_F(WindowTest, ErrorEscapingAHandlerIsShownAndTheWindowStaysUsable) {
  auto form = MakeShownForm();
  // Thrown from within a slot called by Qt, which does not support exceptions passing through its
  // event handling, so the window has to catch it before it leaves the handler.
  form->beforeInputChoice = [] { throw std::runtime_error("the dialog broke"); };
  Find<QLineEdit>(*form, "LabeledEditFileName")->setText(QStringLiteral("kept"));
  Click(Find<QPushButton>(*form, "ButtonSelectJarFile"));
  ASSERT_EQ(form->boxes.size(), 1u);
  // The user reads the exception's own text.
  EXPECT_EQ(form->boxes[0].request.text, QStringLiteral("the dialog broke"));
  EXPECT_EQ(Find<QLineEdit>(*form, "LabeledEditFileName")->text(), QStringLiteral("kept"));

  // Still answering: the next press of the convert button is handled as usual.
  Find<QLineEdit>(*form, "LabeledEditFileName")->clear();
  ConvertAndWait(*form);
  ASSERT_EQ(form->boxes.size(), 2u);
  EXPECT_EQ(form->boxes[1].request.text, QStringLiteral("请输入正确的文件名！"));
}

// ---------------------------------------------------------------------------------------------
// Dialogs and message boxes as they are built for the user

TEST_F(WindowTest, InputFileDialogHasItsTitleFiltersAndRules) {
  auto form = MakeForm();
  // Built but not opened, so its properties can be read without blocking the test.
  const std::unique_ptr<QFileDialog> dialog = MakeOpenDialogJar(form.get());
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("选择 JAR 或 CLASS 文件"));
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
  EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("jar"));
  EXPECT_EQ(dialog->directory().absolutePath(), QDir::currentPath());
  EXPECT_TRUE(dialog->isSizeGripEnabled());
  EXPECT_EQ(dialog->parentWidget(), form.get());

  // What the user reads in the filter list, in order, the first one chosen.
  auto* filters = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  // The object name belongs to a widget inside Qt's own file dialog. A native dialog has no such
  // child, and then the test ends here instead of using a null pointer.
  ASSERT_NE(filters, nullptr);
  EXPECT_EQ(filters->currentIndex(), 0);
  QStringList shown;
  for (int i = 0; i < filters->count(); ++i) shown << filters->itemText(i).trimmed();
  EXPECT_EQ(shown, QStringList({QStringLiteral("支持的文件(*.jar;*.zip;*.aar;*.apk;*.dex;*.class)"),
                                QStringLiteral("Jar 与 Zip 文件"), QStringLiteral("Android 库文件"),
                                QStringLiteral("Android 应用与 DEX 文件"),
                                QStringLiteral("已编译的 class 文件"), QStringLiteral("所有文件(*.*)")}));
}

TEST_F(WindowTest, InputFileDialogFiltersMatchTheirFiles) {
  // The patterns the dialog itself takes from each filter, applied to a folder of sample names.
  const std::string folder = NewBase("files");
  // One name for each kind of file, one foreign ending and one name with no dot at all. The files
  // are empty because only their names are matched.
  for (const char* name : {"a.jar", "b.class", "c.txt", "d", "e.aar", "f.apk", "g.dex", "h.zip"})
    WriteFile(folder + name, "");
  auto form = MakeForm();
  const std::unique_ptr<QFileDialog> dialog = MakeOpenDialogJar(form.get());
  auto* model = dialog->findChild<QFileSystemModel*>(QStringLiteral("qt_filesystem_model"));
  ASSERT_NE(model, nullptr);
  const QStringList filters = dialog->nameFilters();
  // One row per filter, in the order of the dialog's list. The last row includes "d", so the
  // filter for all files has to cover names without a dot, which a literal "*.*" would miss.
  const QStringList expected[] = {{"a.jar", "b.class", "e.aar", "f.apk", "g.dex", "h.zip"},
                                  {"a.jar", "h.zip"},
                                  {"e.aar"},
                                  {"f.apk", "g.dex"},
                                  {"b.class"},
                                  {"a.jar", "b.class", "c.txt", "d", "e.aar", "f.apk", "g.dex", "h.zip"}};
  // The loop below reads expected[i] for each filter, so the number has to match the rows before
  // it starts.
  ASSERT_EQ(filters.size(), 6);
  for (int i = 0; i < filters.size(); ++i) {
    SCOPED_TRACE(filters[i].toStdString());
    // Selecting a filter makes the dialog hand its patterns to the file model, from which the next
    // line takes them.
    dialog->selectNameFilter(filters[i]);
    // Sorting by name gives the listing the alphabetical order of the expected rows.
    EXPECT_EQ(QDir(Q(folder)).entryList(model->nameFilters(), QDir::Files, QDir::Name), expected[i]);
  }
}

TEST_F(WindowTest, FolderPickerOffersANewFolderButtonAndATypedPath) {
  auto form = MakeForm();
  const std::unique_ptr<QFileDialog> dialog = MakeOutputDirDialog(form.get(), Q(base_));
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("选择输出路径："));
  EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
  EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
  // Both sides go through absolutePath because base_ ends in "/" and the dialog's folder may not.
  EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(Q(base_)).absolutePath());
  auto* newFolder = dialog->findChild<QToolButton*>(QStringLiteral("newFolderButton"));
  ASSERT_NE(newFolder, nullptr);
  // isHidden and not isVisible: the dialog is never shown, so isVisible would be false for its
  // children even when nobody hid them.
  EXPECT_FALSE(newFolder->isHidden());
  auto* typed = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(typed, nullptr);
  EXPECT_FALSE(typed->isHidden());
}

TEST_F(WindowTest, RefusalBoxIsAStopSignOnTopOwnedByTheWindow) {
  auto form = MakeForm();
  // The fields are the caption, the text, the icon and whether the box stays on top of other
  // windows.
  const MessageBoxRequest request{QStringLiteral("停止"), QStringLiteral("输出路径不存在！"),
                                  QMessageBox::Critical, true};
  const std::unique_ptr<QMessageBox> box = MakeMessageBox(request, form.get());
  EXPECT_EQ(box->windowTitle(), QStringLiteral("停止"));
  EXPECT_EQ(box->text(), QStringLiteral("输出路径不存在！"));
  EXPECT_EQ(box->icon(), QMessageBox::Critical);
  EXPECT_EQ(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
  // Asks for the buttons themselves as well, so one added outside the standard set would be
  // noticed.
  EXPECT_EQ(box->buttons().size(), 1);
  EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(box->parentWidget(), form.get());
  EXPECT_EQ(box->textFormat(), Qt::PlainText) << "error texts such as <init> are shown as they are";

  // The same request without the last flag, to show that staying on top follows the request and is
  // not fixed for all boxes.
  const std::unique_ptr<QMessageBox> error = MakeMessageBox(
      {QStringLiteral("Brastok Pas"), QStringLiteral("x"), QMessageBox::Critical, false}, form.get());
  EXPECT_FALSE(error->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// ---------------------------------------------------------------------------------------------
// Look: captions, places, tab order

TEST_F(WindowTest, ShowsItsCaptions) {
  auto form = MakeForm();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Brastok Pas V1.0.2016.12.19 By Tamerin"));
  const std::pair<const char*, const char*> captions[] = {
      {"LabelFileName", "请选择 JAR 或 CLASS 文件："},
      {"LabelOutputDir", "请选择 PAS 文件的输出路径："},
      {"ButtonConvert", "开始转换"},
      {"ButtonSelectJarFile", "..."},
      {"ButtonSelectOutputDir", "..."},
      {"CheckBoxGetNoAccessForClass", "获取没有权限(权限值为 0 )信息的接口"},
      {"CheckBoxGetNoAccessForItem", "获取没有权限(权限值为 0 )信息的方法和属性"},
      {"CheckBoxAutoDefineANDROID", "自动添加 {$IFDEF ANDROID}"},
      {"CheckBoxJavaInstanceJI", "JAVA 接口翻译成 JI 开头"},
      {"CheckBoxIsAutoAddRegisterTypes", "自动添加 RegisterTypes"},
      {"CheckBoxIsUsesSuperClass", "使用 SuperClass (不保证正确性)"},
      {"CheckBoxMultiMode", "自动合并输出为一个 pas 文件"},
      {"CheckBoxIsAutoAddTypeSignatures", "自动添加 Type Signatures"},
      {"CheckBoxRenameDuplicateClassNameTo_NNN", "RenameDuplicateClassNameTo_NNN"},
      {"CheckBoxDeclareExternalTypes", "声明只被引用的外部类型"},
      {"CheckBoxStableGUIDs", "GUID 由类名生成（每次转换相同）"},
  };
  for (const auto& [name, caption] : captions) {
    SCOPED_TRACE(name);
    // Labels and buttons both have text(), but no common base class that declares it, so the
    // widget is found by name first and then cast. A name added to the table has to belong to one
    // of these two kinds.
    QWidget* widget = Find<QWidget>(*form, name);
    const QString text = qobject_cast<QLabel*>(widget) != nullptr
                             ? qobject_cast<QLabel*>(widget)->text()
                             : qobject_cast<QAbstractButton*>(widget)->text();
    EXPECT_EQ(text, QString::fromUtf8(caption));
  }
  // The buddy link is what lets a label stand for its edit box, for instance when a shortcut in
  // the label moves the focus.
  EXPECT_EQ(Find<QLabel>(*form, "LabelFileName")->buddy(), Find<QLineEdit>(*form, "LabeledEditFileName"));
  EXPECT_EQ(Find<QLabel>(*form, "LabelOutputDir")->buddy(), Find<QLineEdit>(*form, "LabeledEditOutputDir"));

  auto* memo = Find<QPlainTextEdit>(*form, "MemoInfo");
  EXPECT_TRUE(memo->isReadOnly());
  EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

// Places relative to the panel at the design size, and how they change when the window is resized.
struct Place {
  // A widget with neither flag keeps its place and size at any window width. The table holds the
  // values for a window 754 wide.
  const char* name;
  QRect rect;
  bool stretches;     // grows with the width
  bool followsRight;  // moves with the right edge
};
// The browse buttons and the language box end at the same edge: 705 + 33 and 650 + 88 are both
// 738, which leaves 16 pixels on the right, the same as the margin on the left.
const Place kPlaces[] = {
    {"LabeledEditFileName", {175, 8, 531, 21}, true, false},
    {"LabeledEditOutputDir", {175, 39, 531, 21}, true, false},
    {"CheckBoxGetNoAccessForClass", {16, 68, 321, 17}, false, false},
    {"CheckBoxGetNoAccessForItem", {360, 68, 373, 17}, false, false},
    {"CheckBoxAutoDefineANDROID", {16, 91, 178, 17}, false, false},
    {"CheckBoxJavaInstanceJI", {200, 91, 186, 17}, false, false},
    {"CheckBoxIsAutoAddRegisterTypes", {384, 91, 154, 17}, false, false},
    {"CheckBoxIsUsesSuperClass", {544, 91, 189, 17}, false, false},
    {"ButtonConvert", {16, 114, 145, 25}, false, false},
    {"ButtonSelectJarFile", {705, 6, 33, 25}, false, true},
    {"ButtonSelectOutputDir", {705, 37, 33, 25}, false, true},
    {"CheckBoxMultiMode", {176, 114, 202, 17}, false, false},
    {"CheckBoxIsAutoAddTypeSignatures", {384, 114, 161, 17}, false, false},
    {"CheckBoxRenameDuplicateClassNameTo_NNN", {551, 114, 192, 17}, false, false},
    {"CheckBoxDeclareExternalTypes", {16, 145, 240, 17}, false, false},
    {"CheckBoxStableGUIDs", {280, 145, 240, 17}, false, false},
    {"ComboLanguage", {650, 142, 88, 22}, false, true},
};

// The memo keeps its 360 pixels at the design size, above the panel (174) and the status row (28).
constexpr int kDesignHeight = 562;

// Checks the whole layout for any window size, working out the expected places from the size
// alone. The tests can therefore call it before showing, after showing and after each resize.
void ExpectLayout(const QWidget& form, int width, int height) {
  // How far the window is from its design width: 146 at a width of 900, and -54 at 700, so the
  // same sums serve for shrinking.
  const int grow = width - 754;
  EXPECT_EQ(form.size(), QSize(width, height));
  // The panel and the status row have fixed heights and the memo takes the rest: 360 pixels at the
  // design height of 562, and 198 at 400.
  EXPECT_EQ(Find<QWidget>(form, "MemoInfo")->geometry(), QRect(0, 0, width, height - 174 - 28));
  auto* panel = Find<QWidget>(form, "pnl1");
  EXPECT_EQ(panel->geometry(), QRect(0, height - 174 - 28, width, 174));
  auto* status = Find<QWidget>(form, "pnlStatus");
  EXPECT_EQ(status->geometry(), QRect(0, height - 28, width, 28));
  // The bar on the left, the stop button at the right edge, the count between them.
  EXPECT_EQ(Find<QWidget>(form, "ProgressRun")->geometry(), QRect(8, 6, 240, 16));
  // Starts 100 pixels before the right edge and is 92 wide, which leaves a margin of 8.
  EXPECT_EQ(Find<QWidget>(form, "ButtonStop")->geometry(), QRect(width - 100, 2, 92, 24));
  // Fills the space up to 8 pixels before the stop button. At the design width that is 754 - 100 -
  // 8 - 256 = 390 pixels.
  EXPECT_EQ(Find<QWidget>(form, "LabelProgress")->geometry(), QRect(256, 5, width - 100 - 8 - 256, 18));
  for (const Place& place : kPlaces) {
    SCOPED_TRACE(place.name);
    QWidget* widget = Find<QWidget>(form, place.name);
    EXPECT_EQ(widget->parentWidget(), panel);
    QRect expected = place.rect;
    // setWidth keeps the left edge, so the box grows to the right: 531 becomes 677 at a window
    // width of 900.
    if (place.stretches) expected.setWidth(expected.width() + grow);
    // A check box grows where its caption needs more than its design width in this platform's font.
    if (qobject_cast<QCheckBox*>(widget) != nullptr)
      expected.setWidth(std::max(expected.width(), widget->sizeHint().width()));
    // Moves the rectangle without changing its size: a browse button at 705 is expected at 851
    // when the window is 900 wide.
    if (place.followsRight) expected.translate(grow, 0);
    EXPECT_EQ(widget->geometry(), expected);
  }
  // Each label ends just before its box, centred on it, and fits inside the panel.
  for (const auto& [label, edit] : {std::pair{"LabelFileName", "LabeledEditFileName"},
                                    std::pair{"LabelOutputDir", "LabeledEditOutputDir"},
                                    std::pair{"LabelLanguage", "ComboLanguage"}}) {
    SCOPED_TRACE(label);
    const QRect labelRect = Find<QWidget>(form, label)->geometry();
    const QRect editRect = Find<QWidget>(form, edit)->geometry();
    // right() is the last column of the label, so adding 1 gives the first free one, and 3 more
    // are the gap. An edit box at 175 needs a label whose right() is 171.
    EXPECT_EQ(labelRect.right() + 1 + 3, editRect.left());
    // One pixel of play, because the centre of a rectangle is rounded to whole pixels when label
    // and box differ in height.
    EXPECT_LE(std::abs(labelRect.center().y() - editRect.center().y()), 1);
    EXPECT_GE(labelRect.left(), 0);
  }
}

// The width the window opens at: the design's 754 pixels, or more where a check box's caption
// needs more in this platform's font, keeping the design's 11 pixels right of the widest.
int OpeningWidth(const QWidget& form) {
  int width = 754;
  for (const Place& place : kPlaces) {
    if (auto* box = qobject_cast<QCheckBox*>(Find<QWidget>(form, place.name)))
      width = std::max(width, place.rect.x() + box->sizeHint().width() + 11);
  }
  return width;
}

TEST_F(WindowTest, ControlsSitAtTheirDesignPlaces) {
  auto form = MakeForm();
  ExpectLayout(*form, OpeningWidth(*form), kDesignHeight);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  ExpectLayout(*form, OpeningWidth(*form), kDesignHeight);
}

// The boxes of the options that came after the first nine sit on a row of their own below them.
TEST_F(WindowTest, LaterCheckBoxesSitBelowTheNineInsideThePanelAndOverlapNothing) {
  auto form = MakeShownForm();
  auto* panel = Find<QWidget>(*form, "pnl1");
  const std::set<std::string> lowerRow = {"CheckBoxDeclareExternalTypes", "CheckBoxStableGUIDs"};
  for (const std::string& name : lowerRow) {
    SCOPED_TRACE(name);
    auto* box = Find<QCheckBox>(*form, name.c_str());
    const QRect place = box->geometry();
    for (const OptionBox& option : kOptionBoxes) {
      // The two boxes of the lower row stand side by side, so the rule of lying below does not
      // apply between them.
      if (lowerRow.count(option.box) != 0) continue;
      SCOPED_TRACE(option.box);
      // bottom() is the last row of pixels inside the rectangle. The lowest of the upper boxes
      // starts at 114 and is 17 high, so it ends at 130, and the lower row starts at 145.
      EXPECT_GT(place.top(), Find<QWidget>(*form, option.box)->geometry().bottom());
    }
    // Direct children only, because a widget's geometry is relative to its parent; one nested
    // deeper would be measured from another corner.
    for (const QWidget* other : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (other == box || other->isHidden()) continue;
      SCOPED_TRACE(other->objectName().toStdString());
      EXPECT_FALSE(place.intersects(other->geometry()));
    }
    EXPECT_TRUE(panel->rect().contains(place));
    // Its whole caption shows, in the font this platform gives the window.
    EXPECT_GE(place.width(), box->sizeHint().width());
  }
}

TEST_F(WindowTest, EveryCheckBoxIsWideEnoughForItsCaption) {
  auto form = MakeShownForm();
  for (const OptionBox& option : kOptionBoxes) {
    SCOPED_TRACE(option.box);
    auto* box = Find<QCheckBox>(*form, option.box);
    // Compares with the width the caption needs in this platform's font, so a longer caption or a
    // wider font fails here before it is cut off on screen.
    EXPECT_GE(box->width(), box->sizeHint().width());
    // The whole of it stays on the panel at the design width.
    EXPECT_LE(box->geometry().right(), Find<QWidget>(*form, "pnl1")->width() - 1);
  }
}

// Where a platform draws the captions wider than the design assumed (Windows draws its Tahoma
// wider than Linux does), the window widens, so that no check box passes its right edge; the boxes
// keep their design places. A larger font stands in for such a platform here.
TEST_F(WindowTest, WiderFontWidensTheWindowSoThatEveryCaptionShows) {
  auto form = MakeShownForm();
  ASSERT_EQ(form->width(), OpeningWidth(*form));
  QFont font = form->font();
  font.setPointSize(font.pointSize() + 3);
  form->setFont(font);
  Find<QComboBox>(*form, "ComboLanguage")->setCurrentIndex(1);  // the captions are laid out anew
  ASSERT_TRUE(WaitFor([&] { return form->width() > 754; })) << "width " << form->width();
  auto* panel = Find<QWidget>(*form, "pnl1");
  for (const Place& place : kPlaces) {
    auto* box = qobject_cast<QCheckBox*>(Find<QWidget>(*form, place.name));
    if (box == nullptr) continue;
    SCOPED_TRACE(place.name);
    EXPECT_EQ(box->pos(), place.rect.topLeft());
    EXPECT_GE(box->width(), box->sizeHint().width());
    EXPECT_LE(box->geometry().right(), panel->width() - 1);
  }
}

TEST_F(WindowTest, ResizingStretchesThePathBoxesAndMovesTheBrowseButtons) {
  auto form = MakeShownForm();
  // One size larger than the design, one smaller, and then the design size again in the same
  // window, so that an offset left behind by the earlier resizes would show.
  for (const QSize size : {QSize(900, 600), QSize(700, 400), QSize(754, kDesignHeight)}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    form->resize(size);
    // The window system may apply the new size a little later than the call, so the layout is
    // checked only after the size has arrived.
    ASSERT_TRUE(WaitFor([&] { return form->size() == size; }));
    ExpectLayout(*form, size.width(), size.height());
  }
}

TEST_F(WindowTest, OpensInTheMiddleOfTheScreen) {
  auto form = MakeShownForm();
  // The available area leaves out space taken by panels or docks, and the window is measured with
  // its frame, so it is the visible whole that is centred.
  const QPoint screenCentre = form->screen()->availableGeometry().center();
  const QPoint windowCentre = form->frameGeometry().center();
  // One pixel of play for sizes whose centre does not fall on a whole pixel.
  EXPECT_LE(std::abs(screenCentre.x() - windowCentre.x()), 1);
  EXPECT_LE(std::abs(screenCentre.y() - windowCentre.y()), 1);
}

TEST_F(WindowTest, TabGoesThroughThePanelFirstAndTheMemoLast) {
  auto form = MakeForm();
  QStringList order;
  // The focus chain is a ring that starts and ends at the window, so the walk stops when it comes
  // back round. It holds all the child widgets, including those that Tab passes over.
  for (QWidget* widget = form->nextInFocusChain(); widget != form.get();
       widget = widget->nextInFocusChain()) {
    // Keeps the widgets that Tab would stop at. isHidden is used because the window is not shown
    // here and isVisible would be false throughout. The stop button is hidden while no run is
    // going, so it is not in the list.
    if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && !widget->isHidden()) {
      order << widget->objectName();
    }
  }
  // The order in which Tab moves, not the order on screen: the convert button and the browse
  // buttons come before the merge box. The read-only memo is last, so a user starts in the input
  // box.
  EXPECT_EQ(order, QStringList({
                       "LabeledEditFileName",
                       "LabeledEditOutputDir",
                       "CheckBoxGetNoAccessForClass",
                       "CheckBoxGetNoAccessForItem",
                       "CheckBoxAutoDefineANDROID",
                       "CheckBoxJavaInstanceJI",
                       "CheckBoxIsAutoAddRegisterTypes",
                       "CheckBoxIsUsesSuperClass",
                       "ButtonConvert",
                       "ButtonSelectJarFile",
                       "ButtonSelectOutputDir",
                       "CheckBoxMultiMode",
                       "CheckBoxIsAutoAddTypeSignatures",
                       "CheckBoxRenameDuplicateClassNameTo_NNN",
                       "CheckBoxDeclareExternalTypes",
                       "CheckBoxStableGUIDs",
                       "ComboLanguage",
                       "MemoInfo",
                   }));
}

}  // namespace
}  // namespace brastok
