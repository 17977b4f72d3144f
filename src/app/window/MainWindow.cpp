#include "app/window/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/FileSystem.h"
#include "app/OptionTable.h"
#include "app/Settings.h"
#include "base/Platform.h"
#include "base/Text.h"
#include "base/Version.h"

namespace brastok {

namespace {

constexpr char kRefusalCaption[] = "停止";
constexpr char kErrorCaption[] = "Brastok Pas";

// The window's size at design time; the panel's controls are placed for this width, and the ones
// anchored to the right edge move by however much the window is wider or narrower. The panel has a
// row below the convert button for the tenth check box, and the status row lies below the panel;
// the window is taller by both, so that the memo keeps its 360 pixels.
constexpr int kDesignWidth = 754;
constexpr int kPanelHeight = 174;
constexpr int kStatusHeight = 28;
constexpr int kDesignHeight = 360 + kPanelHeight + kStatusHeight;
// How often the window takes the lines of a run under way: each batch costs one repaint.
constexpr int kPollMilliseconds = 50;
// Space between a path box and its label.
constexpr int kLabelSpacing = 3;

// Each option's check box on the panel at design size, by the option's settings key.
struct OptionPlace {
  const char* key;
  QRect place;
};
const OptionPlace kOptionPlaces[] = {
    {"IsGetNoAccessForClass", {16, 68, 321, 17}},
    {"IsGetNoAccess", {360, 68, 373, 17}},
    {"IsAutoDefineANDROID", {16, 91, 178, 17}},
    {"IsJavaInstanceJI", {200, 91, 186, 17}},
    {"IsAutoAddRegisterTypes", {384, 91, 154, 17}},
    {"MultiMode", {176, 114, 202, 17}},
    {"IsAutoAddTypeSignatures", {384, 114, 161, 17}},
    {"IsUsesSuperClass", {544, 91, 189, 17}},
    {"RenameDuplicateClassNameTo_NNN", {551, 114, 192, 17}},
    {"IsDeclareExternalTypes", {16, 145, 240, 17}},  // below the convert button, which reaches down to 139
    {"IsStableGUIDs", {280, 145, 240, 17}},          // beside IsDeclareExternalTypes
};

// The check boxes' places in the order of the option table. A row of the table without a place
// here, or a place for no row, is a fault of the program, found when the first window is made.
std::array<QRect, kOptionCount> OptionPlacesInTableOrder() {
  std::unordered_map<std::string_view, size_t> rowOfKey;
  for (size_t i = 0; i < kOptionCount; ++i) rowOfKey.emplace(kOptionTable[i].key, i);
  std::array<QRect, kOptionCount> places{};
  std::array<bool, kOptionCount> placed{};
  for (const OptionPlace& option : kOptionPlaces) {
    const auto row = rowOfKey.find(option.key);
    if (row == rowOfKey.end() || placed[row->second])
      throw std::logic_error(std::string("the window places a check box for no option, or twice: ") + option.key);
    places[row->second] = option.place;
    placed[row->second] = true;
  }
  for (size_t i = 0; i < kOptionCount; ++i) {
    if (!placed[i]) throw std::logic_error(std::string("the window has no place for the option ") + kOptionTable[i].key);
  }
  return places;
}

// Startup notes written into the log at creation. Lines 1, 9 and 10 are this program's own.
const std::array<const char*, 25> kStartupNotes = {
    "Brastok Pas：把 Java 的 class 文件转换成 Delphi Android JNI 单元。",
    "我用 AnalyzerAttributePool 读取所有的属性。字段的函数的还有属性本身的。代码统一了。",
    "",
    "个别会输出失败，目前无解。",
    "桥接无法调用的成员（名称带 $ 的、二维及以上数组的、静态的 init）不声明，原处留一行注释说明原因。",
    "个别参数的名称是无法获取到，如果您有该 JAVA 文件的 源代码，才能正确的知道参数名。",
    "选中【JAVA 接口翻译成 JI 开头】时，接口的名称开头是 JI 不是 J，以区分 JAVA对象 和 JAVA接口；"
    "参数、返回值和属性的类型里也用 JI。",
    "",
    "设置保存在 brastokpas.ini 里：程序目录可写时在程序旁边，否则在您自己的设置文件夹里（见最后一行）。",
    "Brastok Pas 不会运行或加载它读取的 Java 代码。",
    "累死我了，CLASS 文件的格式太深奥了。",
    "",
    "uses 列表是完整的：RTL 已有的类取自它的单元（随附的 Delphi 11 清单，或 ini 的 Rtl），其余的类由"
    "【声明只被引用的外部类型】在单元里声明。",
    "",
    "在 ini 文件的 [UsesChangeList] 里头，左边是JAVA 的包的名称 . 分割，右边是 PAS 文件的名称，也是 . 分割。",
    "JAVA 包名称可以右边不完整，PAS 文件的名称必须完整。",
    "JAVA 包名称左边相同的，长的排前头，否则无效。",
    "名称中的 $ 一律替换成 _。",
    "",
    "如果发现 USES 循环引用，只能把多个 PAS 合并在一起，其实 EMB 官方也是这样做的。",
    "虽然生成很多接口文件，但一般我们只用其中几个而已，不需要都去修改的，用哪个改哪个。",
    "当然如果您不嫌输出太多垃圾内容，可以选中【自动合并输出为一个 pas 文件】。",
    "",
    "有些接口没有权限信息，不选择下面的【获取没有权限(权限值为 0 )信息的接口】复选框会无法转出内容。",
    "",
};

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// The English translation, built into the program from the translation file; loaded once.
const QTranslator& EnglishTranslator() {
  static QTranslator* const translator = [] {
    auto* loaded = new QTranslator();  // lives as long as the program
    if (!loaded->load(QStringLiteral(":/i18n/brastokpas_en.qm"))) {
      qWarning("the English translation is missing from the program");
    }
    return loaded;
  }();
  return *translator;
}

std::string TrimmedText(const QLineEdit* edit) { return std::string(Trim(edit->text().toStdString())); }

// Tahoma where the system has it (Debian's fonts-wine ships a free one outside the font path, which
// is registered for this program); otherwise the system's UI font, at the same size, so that the
// controls keep their places. Chinese glyphs come from the system's font fallback.
QFont WindowFont() {
  static const QString kTahoma = QStringLiteral("Tahoma");
  static const char* const kWineTahoma = "/usr/share/wine/fonts/tahoma.ttf";
  QFont font = QApplication::font();
  if (!QFontDatabase::families().contains(kTahoma, Qt::CaseInsensitive) && QFile::exists(kWineTahoma)) {
    QFontDatabase::addApplicationFont(kWineTahoma);
  }
  if (QFontDatabase::families().contains(kTahoma, Qt::CaseInsensitive)) {
    font.setFamily(kTahoma);
  }
  font.setPointSize(8);
  return font;
}

}  // namespace

QString WindowText(const char* context, const char* source, Language language) {
  if (language == Language::kEnglish) {
    const QString english = EnglishTranslator().translate(context, source);
    if (!english.isEmpty()) return english;
  }
  return QString::fromUtf8(source);
}

std::unique_ptr<QMessageBox> MakeMessageBox(const MessageBoxRequest& request, QWidget* owner) {
  auto box =
      std::make_unique<QMessageBox>(request.icon, request.caption, request.text, QMessageBox::Ok, owner);
  box->setTextFormat(Qt::PlainText);  // an error text such as "<init>" is shown as it is
  if (request.stayOnTop) box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  return box;
}

std::unique_ptr<QFileDialog> MakeOpenDialogJar(QWidget* owner, Language language) {
  const auto text = [language](const char* source) { return WindowText("TFormMain", source, language); };
  auto dialog = std::make_unique<QFileDialog>(owner, text("选择 JAR 或 CLASS 文件"), QStringLiteral("."));
  // Qt's own dialog, so that the filter texts read exactly as written here: every entry is its
  // description followed by the patterns Qt matches with, which the dialog keeps out of sight.
  dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  dialog->setOption(QFileDialog::HideNameFilterDetails, true);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setDefaultSuffix(QStringLiteral("jar"));
  dialog->setNameFilters({
      text("支持的文件(*.jar;*.zip;*.aar;*.apk;*.dex;*.class)") +
          QStringLiteral(" (*.jar *.zip *.aar *.apk *.dex *.class)"),
      text("Jar 与 Zip 文件") + QStringLiteral(" (*.jar *.zip)"),
      text("Android 库文件") + QStringLiteral(" (*.aar)"),
      text("Android 应用与 DEX 文件") + QStringLiteral(" (*.apk *.dex)"),
      text("已编译的 class 文件") + QStringLiteral(" (*.class)"),
      text("所有文件(*.*)") + QStringLiteral(" (*)"),
  });
  dialog->selectNameFilter(dialog->nameFilters().first());
  dialog->setSizeGripEnabled(true);
  return dialog;
}

std::unique_ptr<QFileDialog> MakeOutputDirDialog(QWidget* owner, const QString& startDirectory,
                                                 Language language) {
  // Qt's own dialog offers a new-folder button and a box for typing a path.
  auto dialog =
      std::make_unique<QFileDialog>(owner, WindowText("TFormMain", "选择输出路径：", language), startDirectory);
  dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  dialog->setOption(QFileDialog::ShowDirsOnly, true);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setSizeGripEnabled(true);
  return dialog;
}

TFormMain::TFormMain(const std::string& baseDirectory, QWidget* parent)
    : QWidget(parent),
      baseDirectory_(baseDirectory.empty() || baseDirectory.back() == '/' ? baseDirectory
                                                                          : baseDirectory + "/"),
      optionPlaces_(OptionPlacesInTableOrder()) {
  setObjectName(QStringLiteral("FormMain"));
  setFont(WindowFont());
  setAcceptDrops(true);
  CreateControls();
  resize(kDesignWidth, kDesignHeight);
  FormCreate();
  WidenForCaptions();
  LayOut();  // a hidden window gets its resize event only when shown; the controls need places now
}

// The width at which every check box shows its whole caption in the font this platform gives the
// window, with the design's margin on the right: the design width, unless the font is wider than
// the design's (Windows draws Tahoma a little wider than Linux does).
int TFormMain::WidthForCaptions() const {
  int designRight = 0;
  int captionsRight = 0;
  for (size_t i = 0; i < kOptionCount; ++i) {
    const QRect& place = optionPlaces_[i];
    designRight = std::max(designRight, place.x() + place.width());
    captionsRight = std::max(captionsRight, place.x() + optionBoxes_[i]->sizeHint().width());
  }
  return std::max(kDesignWidth, captionsRight + (kDesignWidth - designRight));
}

// Only the path boxes stretch and the controls on the right move with the edge: the check boxes
// keep their places, and a wider window gives the widest caption its room.
void TFormMain::WidenForCaptions() {
  const int needed = WidthForCaptions();
  if (width() < needed) resize(needed, height());
}

// A run still under way is stopped and waited for (BackgroundRun's destructor).
TFormMain::~TFormMain() = default;

void TFormMain::CreateControls() {
  pnl1 = new QFrame(this);
  pnl1->setObjectName(QStringLiteral("pnl1"));
  pnl1->setFrameStyle(QFrame::Panel | QFrame::Raised);

  auto makeEdit = [this](QLineEdit*& edit, QLabel*& label, const char* name, const char* labelName) {
    edit = new QLineEdit(pnl1);
    edit->setObjectName(QString::fromLatin1(name));
    label = new QLabel(pnl1);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QString::fromLatin1(labelName));
    label->setBuddy(edit);
  };
  makeEdit(LabeledEditFileName, LabelFileName, "LabeledEditFileName", "LabelFileName");
  makeEdit(LabeledEditOutputDir, LabelOutputDir, "LabeledEditOutputDir", "LabelOutputDir");

  auto makeButton = [](QPushButton*& button, QWidget* parent, const char* name, const QRect& place) {
    button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(place);
  };
  makeButton(ButtonConvert, pnl1, "ButtonConvert", QRect(16, 114, 145, 25));
  makeButton(ButtonSelectJarFile, pnl1, "ButtonSelectJarFile", QRect(705, 6, 33, 25));
  makeButton(ButtonSelectOutputDir, pnl1, "ButtonSelectOutputDir", QRect(705, 37, 33, 25));
  ButtonSelectJarFile->setText(QStringLiteral("..."));
  ButtonSelectOutputDir->setText(QStringLiteral("..."));

  for (size_t i = 0; i < kOptionCount; ++i) {
    const OptionRow& row = kOptionTable[i];
    QCheckBox* box = new QCheckBox(pnl1);
    box->setObjectName(QString::fromLatin1(row.control));
    box->setGeometry(optionPlaces_[i]);
    box->setChecked(row.defaultValue);
    optionBoxes_[i] = box;
  }

  // The language choice names itself and its languages in both, so that a user who reads only
  // one of them finds it.
  LabelLanguage = new QLabel(QStringLiteral("语言 / Language:"), pnl1);
  LabelLanguage->setObjectName(QStringLiteral("LabelLanguage"));
  LabelLanguage->setTextFormat(Qt::PlainText);
  ComboLanguage = new QComboBox(pnl1);
  ComboLanguage->setObjectName(QStringLiteral("ComboLanguage"));
  ComboLanguage->addItem(QStringLiteral("中文"), static_cast<int>(Language::kChinese));
  ComboLanguage->addItem(QStringLiteral("English"), static_cast<int>(Language::kEnglish));
  LabelLanguage->setBuddy(ComboLanguage);

  // The status row: how far a run is, and the button that stops it.
  pnlStatus = new QFrame(this);
  pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
  ProgressRun = new QProgressBar(pnlStatus);
  ProgressRun->setObjectName(QStringLiteral("ProgressRun"));
  ProgressRun->setTextVisible(false);
  ProgressRun->setRange(0, 1);
  ProgressRun->setValue(0);
  LabelProgress = new QLabel(pnlStatus);
  LabelProgress->setObjectName(QStringLiteral("LabelProgress"));
  LabelProgress->setTextFormat(Qt::PlainText);
  makeButton(ButtonStop, pnlStatus, "ButtonStop", QRect());
  ButtonStop->hide();

  // Made after the panel's controls, so that the window's focus chain, and with it the first focus,
  // starts on the panel.
  MemoInfo = new QPlainTextEdit(this);
  MemoInfo->setObjectName(QStringLiteral("MemoInfo"));
  MemoInfo->setReadOnly(true);
  // Read-only, yet a tab stop whose text can be selected and copied from the keyboard.
  MemoInfo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  MemoInfo->setFocusPolicy(Qt::StrongFocus);
  MemoInfo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  MemoInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The memo takes drops as the window does, not as text to insert.
  MemoInfo->setAcceptDrops(false);

  // The panel's controls first, the memo last: the two paths, the check boxes above the convert
  // button's row, the three buttons, the check boxes on that row and below it, the language. Check
  // boxes go row by row.
  std::vector<QCheckBox*> boxes(optionBoxes_.begin(), optionBoxes_.end());
  std::sort(boxes.begin(), boxes.end(), [](const QCheckBox* a, const QCheckBox* b) {
    return std::make_pair(a->y(), a->x()) < std::make_pair(b->y(), b->x());
  });
  const auto buttonRow = std::partition_point(
      boxes.begin(), boxes.end(), [this](const QCheckBox* box) { return box->y() < ButtonConvert->y(); });
  std::vector<QWidget*> tabOrder = {LabeledEditFileName, LabeledEditOutputDir};
  tabOrder.insert(tabOrder.end(), boxes.begin(), buttonRow);
  tabOrder.insert(tabOrder.end(), {ButtonConvert, ButtonSelectJarFile, ButtonSelectOutputDir});
  tabOrder.insert(tabOrder.end(), buttonRow, boxes.end());
  tabOrder.insert(tabOrder.end(), {ComboLanguage, ButtonStop, MemoInfo});
  for (size_t i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

  pollTimer_ = new QTimer(this);
  pollTimer_->setInterval(kPollMilliseconds);
  connect(pollTimer_, &QTimer::timeout, this, [this] { Guarded([this] { PollRun(); }); });
  connect(ButtonConvert, &QPushButton::clicked, this, &TFormMain::ButtonConvertClick);
  connect(ButtonStop, &QPushButton::clicked, this, &TFormMain::ButtonStopClick);
  connect(ButtonSelectJarFile, &QPushButton::clicked, this, &TFormMain::ButtonSelectJarFileClick);
  connect(ButtonSelectOutputDir, &QPushButton::clicked, this, &TFormMain::ButtonSelectOutputDirClick);
  for (QCheckBox* box : optionBoxes_) connect(box, &QCheckBox::toggled, this, &TFormMain::OptionsChanged);
  connect(ComboLanguage, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
    SetLanguage(static_cast<Language>(ComboLanguage->itemData(index).toInt()));
  });
}

void TFormMain::LayOut() {
  const int width = this->width();
  const int statusTop = std::max(0, height() - kStatusHeight);
  const int panelTop = std::max(0, statusTop - kPanelHeight);
  MemoInfo->setGeometry(0, 0, width, panelTop);
  pnl1->setGeometry(0, panelTop, width, kPanelHeight);
  pnlStatus->setGeometry(0, statusTop, width, kStatusHeight);

  // The path boxes stretch with the panel and the browse buttons keep their distance from its right
  // edge; everything else stays where it was placed.
  const int grow = width - kDesignWidth;
  LabeledEditFileName->setGeometry(175, 8, std::max(0, 531 + grow), 21);
  LabeledEditOutputDir->setGeometry(175, 39, std::max(0, 531 + grow), 21);
  ButtonSelectJarFile->move(705 + grow, 6);
  ButtonSelectOutputDir->move(705 + grow, 37);

  // A check box keeps its design width unless its caption needs more in the font this platform
  // gives the window; then it grows to the right, so that the whole caption shows.
  for (size_t i = 0; i < kOptionCount; ++i) {
    const QRect& place = optionPlaces_[i];
    optionBoxes_[i]->resize(std::max(place.width(), optionBoxes_[i]->sizeHint().width()), place.height());
  }

  // Each label sits left of its box, ending just before it, centred on the box's height.
  const std::pair<QLabel*, QWidget*> labelled[] = {{LabelFileName, LabeledEditFileName},
                                                   {LabelOutputDir, LabeledEditOutputDir},
                                                   {LabelLanguage, ComboLanguage}};
  ComboLanguage->setGeometry(650 + grow, 142, 88, 22);
  for (const auto& [label, edit] : labelled) {
    const QSize size = label->sizeHint();
    label->setGeometry(edit->x() - kLabelSpacing - size.width(),
                       edit->y() + (edit->height() - size.height()) / 2, size.width(), size.height());
  }

  // The status row: the bar on the left, the stop button on the right, the count between them.
  constexpr int kBarWidth = 240;
  constexpr int kStopWidth = 92;
  ProgressRun->setGeometry(8, 6, kBarWidth, 16);
  ButtonStop->setGeometry(width - 8 - kStopWidth, 2, kStopWidth, 24);
  const int labelLeft = 8 + kBarWidth + 8;
  LabelProgress->setGeometry(labelLeft, 5, std::max(0, ButtonStop->x() - 8 - labelLeft), 18);
}

void TFormMain::FormCreate() {
  setWindowTitle(QStringLiteral("Brastok Pas V%1 By Tamerin").arg(QString::fromLatin1(kVersionText)));
  LabeledEditOutputDir->setText(FromUtf8(baseDirectory_ + "Output"));
  settingsPlace_ = SettingsPlaceFor(baseDirectory_);

  // The controls' present states are the defaults for keys the file lacks.
  CommonSettings defaults{LabeledEditOutputDir->text().toStdString(), CurrentOptions()};
  const CommonSettings loaded = LoadCommonSettings(settingsPlace_.read, defaults);
  LabeledEditOutputDir->setText(FromUtf8(loaded.OutputDir));
  for (size_t i = 0; i < kOptionCount; ++i)
    optionBoxes_[i]->setChecked(loaded.Options.*kOptionTable[i].member);
  language_ = loaded.language;
  {
    const QSignalBlocker quiet(ComboLanguage);  // the texts are written below, once
    ComboLanguage->setCurrentIndex(ComboLanguage->findData(static_cast<int>(language_)));
  }
  Retranslate();
  WriteStartupNotes();
}

// Every text of the window in the language of the moment.
void TFormMain::Retranslate() {
  LabelFileName->setText(Text("请选择 JAR 或 CLASS 文件："));
  LabelOutputDir->setText(Text("请选择 PAS 文件的输出路径："));
  ButtonConvert->setText(Text("开始转换"));
  ButtonStop->setText(Text("停止转换"));
  for (size_t i = 0; i < kOptionCount; ++i)
    optionBoxes_[i]->setText(WindowText("Options", kOptionTable[i].caption, language_));
  if (lastSummary_) LabelProgress->setText(FromUtf8(SummaryLine(*lastSummary_, language_)));
}

// The notes go in directly: no scrolling to the end.
void TFormMain::WriteStartupNotes() {
  MemoInfo->clear();
  memoLines_ = 0;
  std::vector<std::string> notes;
  for (const char* note : kStartupNotes) notes.push_back(WindowText("StartupNotes", note, language_).toStdString());
  notes.push_back(SettingsFileNote().toStdString());
  AppendMemoLines(notes);
  notesOnly_ = true;
}

// The last startup note names the settings file, and until the first save the file it is read from.
QString TFormMain::SettingsFileNote() const {
  const std::string read = IniFileName();
  if (read == settingsPlace_.write)
    return WindowText("StartupNotes", "设置文件：%1", language_).arg(FromUtf8(read));
  return WindowText("StartupNotes", "设置文件：%1（首次保存前从 %2 读取）", language_)
      .arg(FromUtf8(settingsPlace_.write), FromUtf8(read));
}

void TFormMain::SetLanguage(Language language) {
  if (language == language_) return;
  language_ = language;
  {
    const QSignalBlocker quiet(ComboLanguage);
    ComboLanguage->setCurrentIndex(ComboLanguage->findData(static_cast<int>(language_)));
  }
  Retranslate();
  if (notesOnly_) WriteStartupNotes();
  WidenForCaptions();
  LayOut();  // the captions' widths changed
}

ConversionOptions TFormMain::CurrentOptions() const {
  ConversionOptions options;
  for (size_t i = 0; i < kOptionCount; ++i) options.*kOptionTable[i].member = optionBoxes_[i]->isChecked();
  return options;
}

void TFormMain::SaveSettings() {
  // The output directory is saved as typed, surrounding blanks included.
  SaveCommonSettings(settingsPlace_,
                     CommonSettings{LabeledEditOutputDir->text().toStdString(), CurrentOptions(), language_});
}

// The lines go in as one piece of text, so that a batch of a run costs one layout and one repaint.
// Every line is a block of its own, an empty first line too.
void TFormMain::AppendMemoLines(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  QString text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0 || memoLines_ > 0) text += QChar::ParagraphSeparator;
    text += FromUtf8(lines[i]);
  }
  QTextCursor cursor(MemoInfo->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(text);
  memoLines_ += static_cast<int>(lines.size());
}

void TFormMain::ScrollMemoToEnd() {
  QTextCursor caret = MemoInfo->textCursor();
  caret.movePosition(QTextCursor::End);
  MemoInfo->setTextCursor(caret);
  MemoInfo->ensureCursorVisible();
}

void TFormMain::Refuse(const std::string& text, RunField field, const std::string& subject) {
  // A source of known declarations comes from the settings file: no box holds it.
  if (field != RunField::kKnownUnits)
    (field == RunField::kInputFile ? LabeledEditFileName : LabeledEditOutputDir)->setFocus();
  const std::string shown = subject.empty() ? text : text + "\n" + subject;
  ShowMessageBox({Text(kRefusalCaption), FromUtf8(shown), QMessageBox::Critical, true});
}

void TFormMain::ReportError(const std::string& message) {
  ShowMessageBox({QString::fromUtf8(kErrorCaption), FromUtf8(message), QMessageBox::Critical, false});
}

void TFormMain::ShowMessageBox(const MessageBoxRequest& request) { MakeMessageBox(request, this)->exec(); }

template <typename Handler>
void TFormMain::Guarded(Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ReportError(error.what());
  } catch (...) {
    ReportError("unknown error");
  }
}

void TFormMain::ButtonConvertClick() {
  // The button is disabled during a run; a press that comes anyway is dropped.
  if (run_) return;
  Guarded([this] {
    OfferToCreateOutputDir();
    StartRun();
  });
}

void TFormMain::OfferToCreateOutputDir() {
  const std::string output = TrimmedText(LabeledEditOutputDir);
  const std::string input = TrimmedText(LabeledEditFileName);
  const bool inputExists = !input.empty() && (IsExistingFile(input) || IsExistingDirectory(input));
  if (output.empty() || !inputExists || IsExistingDirectory(output)) return;
  if (IsExistingFile(output) || !ConfirmCreateOutputDir(FromUtf8(output))) return;  // the run refuses it
  std::error_code error;
  std::filesystem::create_directories(PathFromUtf8(output), error);
  if (error) throw std::runtime_error("cannot create the folder " + output + ": " + error.message());
}

void TFormMain::StartRun() {
  RunRequest request;
  request.inputPaths = {LabeledEditFileName->text().toStdString()};
  request.outputDir = LabeledEditOutputDir->text().toStdString();
  request.iniFileName = IniFileName();
  request.language = language_;
  // Read at every run, so that an edit of the settings file holds from the next run.
  KnownSourceSettings known = LoadKnownSourceSettings(request.iniFileName);
  request.knownPaths = std::move(known.knownUnits);
  request.rtlPath = std::move(known.rtl);
  // The settings are saved as they stand when the run has checked the paths, the options of that
  // moment included.
  auto save = [place = settingsPlace_, outputDir = request.outputDir,
               language = language_](const ConversionOptions& options) {
    SaveCommonSettings(place, CommonSettings{outputDir, options, language});
  };
  lastSummary_.reset();
  notesOnly_ = false;
  run_ = StartBackgroundRun(std::move(request), CurrentOptions(), std::move(save));
  runClock_.start();
  ShowRunState(true);
  pollTimer_->start();
}

std::unique_ptr<BackgroundRun> TFormMain::StartBackgroundRun(RunRequest request, const ConversionOptions& options,
                                                             BackgroundRun::SaveSettings saveSettings) {
  return std::make_unique<BackgroundRun>(std::move(request), options, std::move(saveSettings));
}

// Takes what the run reported since the last time: its lines in one batch, its count, its end.
void TFormMain::PollRun() {
  if (!run_) return;
  const BackgroundReport report = run_->Take();
  AppendMemoLines(report.lines);
  if (!report.lines.empty()) ScrollMemoToEnd();
  ShowProgress(report.done, report.total);
  if (report.finished) FinishRun(report);
}

void TFormMain::FinishRun(const BackgroundReport& report) {
  pollTimer_->stop();
  run_.reset();
  ShowRunState(false);
  if (report.summary) {
    lastSummary_ = report.summary;
    LabelProgress->setText(FromUtf8(SummaryLine(*report.summary, language_)));
  } else {
    LabelProgress->clear();
  }
  if (report.refusal) Refuse(*report.refusal, report.refusedField, report.refusedSubject);
  if (report.error) ReportError(*report.error);
  emit runFinished();
  if (closeAfterRun_) close();
}

void TFormMain::ShowRunState(bool running) {
  ButtonConvert->setEnabled(!running);
  ButtonStop->setEnabled(running);
  ButtonStop->setVisible(running);
  if (running) {
    ProgressRun->setRange(0, 0);  // busy until the run knows how many classes it has
    LabelProgress->clear();
  }
}

void TFormMain::ShowProgress(size_t done, size_t total) {
  if (total == 0) return;
  // A progress bar counts in int; a run of more classes than that is shown in proportion.
  const double scale = total > 1000000 ? 1000000.0 / static_cast<double>(total) : 1.0;
  ProgressRun->setRange(0, static_cast<int>(static_cast<double>(total) * scale));
  ProgressRun->setValue(static_cast<int>(static_cast<double>(done) * scale));
  LabelProgress->setText(FromUtf8(ProgressText(done, total, runClock_.elapsed() / 1000.0, language_)));
}

void TFormMain::ButtonStopClick() {
  if (!run_) return;
  run_->Stop();
  ButtonStop->setEnabled(false);  // the run ends at its next class
}

void TFormMain::OptionsChanged() {
  if (run_) run_->SetOptions(CurrentOptions());
}

void TFormMain::TakeInputPath(const QString& path) {
  const QFileInfo file(path);
  LabeledEditFileName->setText(file.absoluteFilePath());
  // Suggest a folder beside the input when the output box names none; the convert button offers to
  // create it.
  if (!IsExistingDirectory(TrimmedText(LabeledEditOutputDir))) {
    QString directory = file.absolutePath();
    if (!directory.endsWith(QLatin1Char('/'))) directory += QLatin1Char('/');
    LabeledEditOutputDir->setText(directory + QStringLiteral("JNI"));
  }
}

void TFormMain::ButtonSelectJarFileClick() {
  Guarded([this] {
    const std::optional<QString> chosen = ChooseInputFile();
    if (chosen) TakeInputPath(*chosen);
  });
}

void TFormMain::ButtonSelectOutputDirClick() {
  Guarded([this] {
    const std::optional<QString> chosen = ChooseOutputDirectory(FromUtf8(TrimmedText(LabeledEditOutputDir)));
    if (chosen) LabeledEditOutputDir->setText(QDir(*chosen).absolutePath());
  });
}

std::optional<QString> TFormMain::ChooseInputFile() {
  const std::unique_ptr<QFileDialog> dialog = MakeOpenDialogJar(this, language_);
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
  return dialog->selectedFiles().first();
}

std::optional<QString> TFormMain::ChooseOutputDirectory(const QString& startDirectory) {
  const std::unique_ptr<QFileDialog> dialog = MakeOutputDirDialog(this, startDirectory, language_);
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
  return dialog->selectedFiles().first();
}

bool TFormMain::ConfirmStopOnClose() {
  return QMessageBox::question(this, QString::fromUtf8(kErrorCaption),
                               Text("转换正在进行。要停止转换并关闭窗口吗？")) == QMessageBox::Yes;
}

bool TFormMain::ConfirmCreateOutputDir(const QString& directory) {
  return QMessageBox::question(this, QString::fromUtf8(kErrorCaption),
                               Text("输出路径不存在。要创建它吗？") + QStringLiteral("\n\n") + directory) ==
         QMessageBox::Yes;
}

void TFormMain::closeEvent(QCloseEvent* event) {
  // Closing during a run asks first; the window closes once the stopped run has ended, so that no
  // unit is left half written.
  if (run_) {
    event->ignore();
    if (closeAfterRun_ || !ConfirmStopOnClose()) return;
    if (!run_) {  // the run ended while the question was open
      close();
      return;
    }
    closeAfterRun_ = true;
    ButtonStopClick();
    return;
  }
  // A settings file that cannot be written is reported, but never keeps the window open.
  Guarded([this] { SaveSettings(); });
  event->accept();
}

void TFormMain::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

void TFormMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (centered_) return;
  centered_ = true;
  // The whole window, frame included as far as the platform already knows it, goes to the middle.
  const QScreen* screen = this->screen();
  if (screen == nullptr) return;
  const QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
  QRect outer(QPoint(0, 0), size().grownBy(frame));
  outer.moveCenter(screen->availableGeometry().center());
  move(outer.topLeft());
}

// A file or folder dropped on the window becomes the input, as if chosen in the dialog.
void TFormMain::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (!urls.isEmpty() && urls.first().isLocalFile()) event->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.first().isLocalFile()) return;
  Guarded([&] { TakeInputPath(urls.first().toLocalFile()); });
  event->acceptProposedAction();
}

}  // namespace brastok
