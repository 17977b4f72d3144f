// The main window, TFormMain: the log memo, the panel with the two path boxes, their browse buttons,
// the option check boxes (one per row of the option table) and the convert button. It is a thin host over the
// conversion run: it hands the run its inputs and shows what the run reports; it converts nothing itself.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "app/ConversionRun.h"
#include "app/OptionTable.h"

class QCheckBox;
class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace brastok {

// A message box the window shows: the refusal box or the general error display.
struct MessageBoxRequest {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool stayOnTop = false;
};

// The message box for `request`: owned by `owner`, a single OK button.
std::unique_ptr<QMessageBox> MakeMessageBox(const MessageBoxRequest& request, QWidget* owner);
// The dialog that picks the input file (a jar or a class file).
std::unique_ptr<QFileDialog> MakeOpenDialogJar(QWidget* owner);
// The folder picker for the output directory, starting at `startDirectory`.
std::unique_ptr<QFileDialog> MakeOutputDirDialog(QWidget* owner, const QString& startDirectory);

class TFormMain : public QWidget, public RunHost {
  Q_OBJECT

 public:
  // `baseDirectory` (with a trailing "/") holds the settings file "brastokpas.ini", and its "Output"
  // is the default output directory. The program passes the
  // executable's directory; tests pass a folder of their own.
  explicit TFormMain(const std::string& baseDirectory, QWidget* parent = nullptr);
  ~TFormMain() override;

  const std::string& IniFileName() const { return iniFileName_; }

  // RunHost: how the conversion run reports to the window.
  void AddInfo(const std::string& line) override;
  void Refuse(const std::string& text, RunField field) override;
  void ProcessEvents() override;
  void SaveSettings() override;
  ConversionOptions CurrentOptions() override;
  void ReportError(const std::string& message) override;

 public slots:
  virtual void ButtonConvertClick();
  void ButtonSelectJarFileClick();
  void ButtonSelectOutputDirClick();

 protected:
  // The two dialogs and the message boxes, so that tests can stand in for the user.
  // An empty result is a cancelled dialog.
  virtual std::optional<QString> ChooseInputFile();
  virtual std::optional<QString> ChooseOutputDirectory(const QString& startDirectory);
  virtual void ShowMessageBox(const MessageBoxRequest& request);

  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void CreateControls();
  void FormCreate();
  void LayOut();
  void AppendMemoLine(const QString& line);
  // Runs an event handler; an error that escapes it goes to the general error display.
  template <typename Handler>
  void Guarded(Handler&& handler);

  std::string baseDirectory_;
  std::string iniFileName_;
  bool centered_ = false;
  bool runUnderWay_ = false;  // a press of the convert button during a run is dropped
  int memoLines_ = 0;

  QPlainTextEdit* MemoInfo = nullptr;
  QFrame* pnl1 = nullptr;
  QLabel* LabelFileName = nullptr;
  QLineEdit* LabeledEditFileName = nullptr;
  QLabel* LabelOutputDir = nullptr;
  QLineEdit* LabeledEditOutputDir = nullptr;
  QPushButton* ButtonSelectJarFile = nullptr;
  QPushButton* ButtonSelectOutputDir = nullptr;
  QPushButton* ButtonConvert = nullptr;
  // One check box per row of the option table, in the table's order; each is named after its row
  // (CheckBoxMultiMode, ...).
  std::array<QCheckBox*, kOptionCount> optionBoxes_{};
};

}  // namespace brastok
