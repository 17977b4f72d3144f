// The main window, TFormMain: the log memo, the panel with the two path boxes, their browse buttons,
// the option check boxes (one per row of the option table), the convert button and the language
// choice, and below it a status row with the progress bar, the count and the stop button. It is a
// thin front over the conversion run, which goes on a thread of its own (BackgroundRun): the window
// hands the run its inputs and shows what the run reports, a batch of lines at a time; it converts
// nothing itself.
#pragma once

#include <QElapsedTimer>
#include <QMessageBox>
#include <QRect>
#include <QString>
#include <QTranslator>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/BackgroundRun.h"
#include "app/OptionTable.h"
#include "app/RunText.h"
#include "app/Settings.h"

class QCheckBox;
class QComboBox;
class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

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
// The dialog that picks the input file (a jar or a class file), its texts in `language`.
std::unique_ptr<QFileDialog> MakeOpenDialogJar(QWidget* owner, Language language = Language::kChinese);
// The folder picker for the output directory, starting at `startDirectory`.
std::unique_ptr<QFileDialog> MakeOutputDirDialog(QWidget* owner, const QString& startDirectory,
                                                 Language language = Language::kChinese);

// The window's own texts in `language`: `source`, the Chinese text, as it stands, or its English
// translation from the translation file built into the program (context "TFormMain" for the
// window's texts, "Options" for the check boxes, "StartupNotes" for the notes).
QString WindowText(const char* context, const char* source, Language language);

class TFormMain : public QWidget {
  Q_OBJECT

 public:
  // `baseDirectory` (with a trailing "/") is the program's folder, which decides where the settings
  // file is (app/Settings.h: SettingsPlaceFor), and its "Output" is the default output directory.
  // The program passes the executable's directory; tests pass a folder of their own.
  explicit TFormMain(const std::string& baseDirectory, QWidget* parent = nullptr);
  ~TFormMain() override;

  // The settings file read now, and the one saved to.
  std::string IniFileName() const { return SettingsFileToRead(settingsPlace_); }
  const SettingsPlace& SettingsFiles() const { return settingsPlace_; }
  bool RunUnderWay() const { return run_ != nullptr; }
  Language CurrentLanguage() const { return language_; }
  ConversionOptions CurrentOptions() const;
  void SaveSettings();
  // Shows an error in the general error display.
  void ReportError(const std::string& message);

 signals:
  // A run started by the convert button is over (finished, refused, failed or stopped), and the
  // window shows its end.
  void runFinished();

 public slots:
  virtual void ButtonConvertClick();
  void ButtonStopClick();
  void ButtonSelectJarFileClick();
  void ButtonSelectOutputDirClick();
  void SetLanguage(Language language);

 protected:
  // The two dialogs, the questions and the message boxes, so that tests can stand in for the
  // user. An empty result is a cancelled dialog.
  virtual std::optional<QString> ChooseInputFile();
  virtual std::optional<QString> ChooseOutputDirectory(const QString& startDirectory);
  virtual void ShowMessageBox(const MessageBoxRequest& request);
  // Asked when the window is closed during a run: true stops the run and closes the window.
  virtual bool ConfirmStopOnClose();
  // Asked when the output folder to convert into does not exist: true creates it.
  virtual bool ConfirmCreateOutputDir(const QString& directory);
  // Starts the run the convert button asked for on a thread of its own; tests start it with hooks
  // of their own that hold it at a chosen point.
  virtual std::unique_ptr<BackgroundRun> StartBackgroundRun(RunRequest request, const ConversionOptions& options,
                                                            BackgroundRun::SaveSettings saveSettings);

  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateControls();
  void FormCreate();
  void LayOut();
  int WidthForCaptions() const;
  void WidenForCaptions();
  void Retranslate();
  void WriteStartupNotes();
  QString SettingsFileNote() const;
  QString Text(const char* source) const { return WindowText("TFormMain", source, language_); }
  void AppendMemoLines(const std::vector<std::string>& lines);
  // Shows a refusal of the run, with the line that names what was refused, and moves the focus to
  // the box to mend.
  void Refuse(const std::string& text, RunField field, const std::string& subject);
  void ScrollMemoToEnd();
  // Puts a chosen or dropped input into the input box, and suggests an output folder beside it
  // when the output box names none.
  void TakeInputPath(const QString& path);
  // Offers to create the output folder when it does not exist but the input does; declined, the
  // run refuses the folder as before. Throws when the folder cannot be created.
  void OfferToCreateOutputDir();
  void StartRun();
  void PollRun();
  void FinishRun(const BackgroundReport& report);
  void ShowRunState(bool running);
  void ShowProgress(size_t done, size_t total);
  void OptionsChanged();
  // Runs an event handler; an error that escapes it goes to the general error display.
  template <typename Handler>
  void Guarded(Handler&& handler);

  std::string baseDirectory_;
  SettingsPlace settingsPlace_;
  bool centered_ = false;
  int memoLines_ = 0;
  bool notesOnly_ = true;  // the memo holds the startup notes alone: a language switch rewrites them
  Language language_ = Language::kChinese;
  std::unique_ptr<BackgroundRun> run_;  // the run under way, if any
  QTimer* pollTimer_ = nullptr;         // takes the run's reports while it goes
  QElapsedTimer runClock_;
  bool closeAfterRun_ = false;  // the window was closed during the run, which was then stopped
  std::optional<RunSummary> lastSummary_;

  QPlainTextEdit* MemoInfo = nullptr;
  QFrame* pnl1 = nullptr;
  QLabel* LabelFileName = nullptr;
  QLineEdit* LabeledEditFileName = nullptr;
  QLabel* LabelOutputDir = nullptr;
  QLineEdit* LabeledEditOutputDir = nullptr;
  QPushButton* ButtonSelectJarFile = nullptr;
  QPushButton* ButtonSelectOutputDir = nullptr;
  QPushButton* ButtonConvert = nullptr;
  QLabel* LabelLanguage = nullptr;
  QComboBox* ComboLanguage = nullptr;
  QFrame* pnlStatus = nullptr;
  QProgressBar* ProgressRun = nullptr;
  QLabel* LabelProgress = nullptr;
  QPushButton* ButtonStop = nullptr;
  // One check box per row of the option table, in the table's order; each is named after its row
  // (CheckBoxMultiMode, ...) and sits at its place, at design size.
  std::array<QRect, kOptionCount> optionPlaces_;
  std::array<QCheckBox*, kOptionCount> optionBoxes_{};
};

}  // namespace brastok
