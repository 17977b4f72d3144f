#include "app/window/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QWindow>
#include <algorithm>
#include <array>
#include <exception>
#include <vector>

#include "app/FileSystem.h"
#include "app/OptionTable.h"
#include "app/Settings.h"
#include "base/Text.h"
#include "base/Version.h"

namespace brastok {

namespace {

constexpr char kRefusalCaption[] = "停止";
constexpr char kErrorCaption[] = "Brastok Pas";

// The window's size at design time; the panel's controls are placed for this width, and the ones
// anchored to the right edge move by however much the window is wider or narrower. The panel has a
// row below the convert button for the tenth check box; the window is taller by the same amount, so
// that the memo keeps its 360 pixels.
constexpr int kDesignWidth = 754;
constexpr int kDesignHeight = 534;
constexpr int kPanelHeight = 174;
// Space between a path box and its label.
constexpr int kLabelSpacing = 3;

// Startup notes written into the log at creation. Lines 1, 9 and 10 are this program's own.
const std::array<const char*, 25> kStartupNotes = {
    "Brastok Pas：把 Java 的 class 文件转换成 Delphi Android JNI 单元。",
    "我用 AnalyzerAttributePool 读取所有的属性。字段的函数的还有属性本身的。代码统一了。",
    "",
    "个别会输出失败，目前无解。",
    "个别参数和函数返回可能会类型错误，请自行修改。函数名如果带 $ 会处理成 _ 不过应该还是无法使用的",
    "个别参数的名称是无法获取到，如果您有该 JAVA 文件的 源代码，才能正确的知道参数名。",
    "个别接口的名称开头是 JI 不是 J，这是为了区分 JAVA对象 和 JAVA接口，但是函数参数类型中，没有使用 "
    "JI，请自行修改。",
    "",
    "设置保存在本程序目录下的 brastokpas.ini 里。",
    "Brastok Pas 不会运行或加载它读取的 Java 代码。",
    "累死我了，CLASS 文件的格式太深奥了。",
    "",
    "uses 列表很难做到完整，您可以自己修改 本程序的 ini 文件的 [UsesChangeList] 节点。",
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

std::unique_ptr<QMessageBox> MakeMessageBox(const MessageBoxRequest& request, QWidget* owner) {
  auto box =
      std::make_unique<QMessageBox>(request.icon, request.caption, request.text, QMessageBox::Ok, owner);
  box->setTextFormat(Qt::PlainText);  // an error text such as "<init>" is shown as it is
  if (request.stayOnTop) box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  return box;
}

std::unique_ptr<QFileDialog> MakeOpenDialogJar(QWidget* owner) {
  auto dialog =
      std::make_unique<QFileDialog>(owner, QStringLiteral("选择 JAR 或 CLASS 文件"), QStringLiteral("."));
  // Qt's own dialog, so that the filter texts read exactly as written here: every entry is its
  // description followed by the patterns Qt matches with, which the dialog keeps out of sight.
  dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  dialog->setOption(QFileDialog::HideNameFilterDetails, true);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setDefaultSuffix(QStringLiteral("jar"));
  dialog->setNameFilters({
      QStringLiteral("支持的文件(*.jar;*.zip;*.aar;*.apk;*.dex;*.class) (*.jar *.zip *.aar *.apk *.dex *.class)"),
      QStringLiteral("Jar 与 Zip 文件 (*.jar *.zip)"),
      QStringLiteral("Android 库文件 (*.aar)"),
      QStringLiteral("Android 应用与 DEX 文件 (*.apk *.dex)"),
      QStringLiteral("已编译的 class 文件 (*.class)"),
      QStringLiteral("所有文件(*.*) (*)"),
  });
  dialog->selectNameFilter(dialog->nameFilters().first());
  dialog->setSizeGripEnabled(true);
  return dialog;
}

std::unique_ptr<QFileDialog> MakeOutputDirDialog(QWidget* owner, const QString& startDirectory) {
  // Qt's own dialog offers a new-folder button and a box for typing a path.
  auto dialog = std::make_unique<QFileDialog>(owner, QStringLiteral("选择输出路径："), startDirectory);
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
                                                                          : baseDirectory + "/") {
  setObjectName(QStringLiteral("FormMain"));
  setFont(WindowFont());
  CreateControls();
  resize(kDesignWidth, kDesignHeight);
  LayOut();  // a hidden window gets its resize event only when shown; the controls need places now
  FormCreate();
}

TFormMain::~TFormMain() = default;

void TFormMain::CreateControls() {
  pnl1 = new QFrame(this);
  pnl1->setObjectName(QStringLiteral("pnl1"));
  pnl1->setFrameStyle(QFrame::Panel | QFrame::Raised);

  auto makeEdit = [this](QLineEdit*& edit, QLabel*& label, const char* name, const char* labelName,
                         const char* caption) {
    edit = new QLineEdit(pnl1);
    edit->setObjectName(QString::fromLatin1(name));
    label = new QLabel(QString::fromUtf8(caption), pnl1);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QString::fromLatin1(labelName));
    label->setBuddy(edit);
  };
  makeEdit(LabeledEditFileName, LabelFileName, "LabeledEditFileName", "LabelFileName",
           "请选择 JAR 或 CLASS 文件：");
  makeEdit(LabeledEditOutputDir, LabelOutputDir, "LabeledEditOutputDir", "LabelOutputDir",
           "请选择 PAS 文件的输出路径：");

  auto makeButton = [this](QPushButton*& button, const char* name, const char* caption, const QRect& place) {
    button = new QPushButton(QString::fromUtf8(caption), pnl1);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(place);
  };
  makeButton(ButtonConvert, "ButtonConvert", "开始转换", QRect(16, 114, 145, 25));
  makeButton(ButtonSelectJarFile, "ButtonSelectJarFile", "...", QRect(705, 6, 33, 25));
  makeButton(ButtonSelectOutputDir, "ButtonSelectOutputDir", "...", QRect(705, 37, 33, 25));

  for (size_t i = 0; i < kOptionCount; ++i) {
    const OptionRow& row = kOptionTable[i];
    QCheckBox* box = new QCheckBox(QString::fromUtf8(row.caption), pnl1);
    box->setObjectName(QString::fromLatin1(row.control));
    box->setGeometry(row.place.x, row.place.y, row.place.width, row.place.height);
    box->setChecked(row.defaultValue);
    optionBoxes_[i] = box;
  }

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

  // The panel's controls first, the memo last: the two paths, the check boxes above the convert
  // button's row, the three buttons, the check boxes on that row and below it. Check boxes go row by
  // row.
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
  tabOrder.push_back(MemoInfo);
  for (size_t i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

  connect(ButtonConvert, &QPushButton::clicked, this, &TFormMain::ButtonConvertClick);
  connect(ButtonSelectJarFile, &QPushButton::clicked, this, &TFormMain::ButtonSelectJarFileClick);
  connect(ButtonSelectOutputDir, &QPushButton::clicked, this, &TFormMain::ButtonSelectOutputDirClick);
}

void TFormMain::LayOut() {
  const int width = this->width();
  const int panelTop = std::max(0, height() - kPanelHeight);
  MemoInfo->setGeometry(0, 0, width, panelTop);
  pnl1->setGeometry(0, panelTop, width, kPanelHeight);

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
    const PanelPlace& place = kOptionTable[i].place;
    optionBoxes_[i]->resize(std::max(place.width, optionBoxes_[i]->sizeHint().width()), place.height);
  }

  // Each label sits left of its box, ending just before it, centred on the box's height.
  const std::pair<QLabel*, QLineEdit*> labelled[] = {{LabelFileName, LabeledEditFileName},
                                                     {LabelOutputDir, LabeledEditOutputDir}};
  for (const auto& [label, edit] : labelled) {
    const QSize size = label->sizeHint();
    label->setGeometry(edit->x() - kLabelSpacing - size.width(),
                       edit->y() + (edit->height() - size.height()) / 2, size.width(), size.height());
  }
}

void TFormMain::FormCreate() {
  setWindowTitle(QStringLiteral("Brastok Pas V%1 By Tamerin").arg(QString::fromLatin1(kVersionText)));
  LabeledEditOutputDir->setText(FromUtf8(baseDirectory_ + "Output"));
  iniFileName_ = SettingsFileNameIn(baseDirectory_);

  // The controls' present states are the defaults for keys the file lacks.
  CommonSettings defaults{LabeledEditOutputDir->text().toStdString(), CurrentOptions()};
  const CommonSettings loaded = LoadCommonSettings(iniFileName_, defaults);
  LabeledEditOutputDir->setText(FromUtf8(loaded.OutputDir));
  for (size_t i = 0; i < kOptionCount; ++i)
    optionBoxes_[i]->setChecked(loaded.Options.*kOptionTable[i].member);

  // The notes go in directly: no scrolling to the end and no event processing yet.
  MemoInfo->clear();
  memoLines_ = 0;
  for (const char* note : kStartupNotes) AppendMemoLine(QString::fromUtf8(note));
}

ConversionOptions TFormMain::CurrentOptions() {
  ConversionOptions options;
  for (size_t i = 0; i < kOptionCount; ++i) options.*kOptionTable[i].member = optionBoxes_[i]->isChecked();
  return options;
}

void TFormMain::SaveSettings() {
  // The output directory is saved as typed, surrounding blanks included.
  SaveCommonSettings(iniFileName_,
                     CommonSettings{LabeledEditOutputDir->text().toStdString(), CurrentOptions()});
}

// Every line becomes a block of its own; an empty first line must stay a line of its own too, which
// QPlainTextEdit::appendPlainText does not guarantee on an empty document.
void TFormMain::AppendMemoLine(const QString& line) {
  QTextCursor cursor(MemoInfo->document());
  cursor.movePosition(QTextCursor::End);
  if (memoLines_ > 0) cursor.insertBlock();
  cursor.insertText(line);
  ++memoLines_;
}

void TFormMain::AddInfo(const std::string& line) {
  AppendMemoLine(FromUtf8(line));
  QTextCursor caret = MemoInfo->textCursor();
  caret.movePosition(QTextCursor::End);
  MemoInfo->setTextCursor(caret);
  MemoInfo->ensureCursorVisible();
  // Keeps the window painted and responsive during a run.
  QCoreApplication::processEvents();
}

void TFormMain::ProcessEvents() { QCoreApplication::processEvents(); }

void TFormMain::Refuse(const std::string& text, RunField field) {
  (field == RunField::kInputFile ? LabeledEditFileName : LabeledEditOutputDir)->setFocus();
  ShowMessageBox({QString::fromUtf8(kRefusalCaption), FromUtf8(text), QMessageBox::Critical, true});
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
  // The window processes events during a run, so the button can be pressed again meanwhile; such a
  // press is dropped and the run under way goes on.
  if (runUnderWay_) return;
  runUnderWay_ = true;
  struct RunEnd {
    bool& flag;
    ~RunEnd() { flag = false; }
  } runEnd{runUnderWay_};
  Guarded([this] {
    RunRequest request;
    request.inputPaths = {LabeledEditFileName->text().toStdString()};
    request.outputDir = LabeledEditOutputDir->text().toStdString();
    request.iniFileName = iniFileName_;
    RunConversion(request, *this);
  });
}

void TFormMain::ButtonSelectJarFileClick() {
  Guarded([this] {
    const std::optional<QString> chosen = ChooseInputFile();
    if (!chosen) return;
    const QFileInfo file(*chosen);
    LabeledEditFileName->setText(file.absoluteFilePath());
    // Suggest a folder beside the input when the output box names none; it is made by nobody here, so
    // a run started before it exists is refused.
    if (!IsExistingDirectory(TrimmedText(LabeledEditOutputDir))) {
      QString directory = file.absolutePath();
      if (!directory.endsWith(QLatin1Char('/'))) directory += QLatin1Char('/');
      LabeledEditOutputDir->setText(directory + QStringLiteral("JNI"));
    }
  });
}

void TFormMain::ButtonSelectOutputDirClick() {
  Guarded([this] {
    const std::optional<QString> chosen = ChooseOutputDirectory(FromUtf8(TrimmedText(LabeledEditOutputDir)));
    if (chosen) LabeledEditOutputDir->setText(QDir(*chosen).absolutePath());
  });
}

std::optional<QString> TFormMain::ChooseInputFile() {
  const std::unique_ptr<QFileDialog> dialog = MakeOpenDialogJar(this);
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
  return dialog->selectedFiles().first();
}

std::optional<QString> TFormMain::ChooseOutputDirectory(const QString& startDirectory) {
  const std::unique_ptr<QFileDialog> dialog = MakeOutputDirDialog(this, startDirectory);
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
  return dialog->selectedFiles().first();
}

void TFormMain::closeEvent(QCloseEvent* event) {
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

}  // namespace brastok
