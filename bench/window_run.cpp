// One run of the window from the press of its convert button to the end of the run, as a whole
// process that a benchmark can time against the command line, and that scripts use to look at the
// window during a run:
//   brastokpas_window_run INPUT OUTPUT_DIR [--single] [--lang en] [--screenshot FILE] [--stop-at PERCENT]
// The window opens over a fresh folder of its own (every option at its default; --single clears the
// merge box, --lang en picks English), on Qt's offscreen platform unless QT_QPA_PLATFORM says
// otherwise, and is shown as a user sees it. --screenshot writes a picture of the window once the
// progress bar is between 40 and 60 percent; --stop-at presses the stop button once it has reached
// PERCENT. Exit status 0 when the run finished (with --stop-at: when it stopped), 1 otherwise.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/window/MainWindow.h"

namespace {

struct Options {
  const char* input = nullptr;
  const char* output = nullptr;
  bool single = false;
  bool english = false;
  const char* screenshot = nullptr;
  int stopAt = -1;
};

bool Parse(int argc, char** argv, Options& options) {
  if (argc < 3) return false;
  options.input = argv[1];
  options.output = argv[2];
  for (int i = 3; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--single") == 0) {
      options.single = true;
    } else if (std::strcmp(argv[i], "--lang") == 0 && hasValue) {
      options.english = std::strcmp(argv[++i], "en") == 0;
    } else if (std::strcmp(argv[i], "--screenshot") == 0 && hasValue) {
      options.screenshot = argv[++i];
    } else if (std::strcmp(argv[i], "--stop-at") == 0 && hasValue) {
      options.stopAt = std::atoi(argv[++i]);
    } else {
      return false;
    }
  }
  return true;
}

int Percent(const QProgressBar& bar) {
  return bar.maximum() > 0 ? static_cast<int>(100LL * bar.value() / bar.maximum()) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: %s INPUT OUTPUT_DIR [--single] [--lang en] [--screenshot FILE] [--stop-at PERCENT]\n",
                 argv[0]);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  QTemporaryDir base;
  brastok::TFormMain form(base.path().toStdString() + "/");
  form.findChild<QLineEdit*>(QStringLiteral("LabeledEditFileName"))->setText(QString::fromLocal8Bit(options.input));
  form.findChild<QLineEdit*>(QStringLiteral("LabeledEditOutputDir"))->setText(QString::fromLocal8Bit(options.output));
  if (options.single) form.findChild<QCheckBox*>(QStringLiteral("CheckBoxMultiMode"))->setChecked(false);
  if (options.english) form.SetLanguage(brastok::Language::kEnglish);
  form.show();

  // Watches the progress bar as the window updates it.
  const auto* bar = form.findChild<QProgressBar*>(QStringLiteral("ProgressRun"));
  bool pictured = options.screenshot == nullptr;
  bool stopped = false;
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const int percent = Percent(*bar);
    if (!pictured && percent >= 40 && percent <= 60) {
      pictured = form.grab().save(QString::fromLocal8Bit(options.screenshot));
      if (!pictured) std::fprintf(stderr, "cannot write %s\n", options.screenshot);
    }
    if (options.stopAt >= 0 && !stopped && percent >= options.stopAt) {
      form.findChild<QPushButton*>(QStringLiteral("ButtonStop"))->click();
      stopped = true;
    }
  });

  QEventLoop loop;
  QObject::connect(&form, &brastok::TFormMain::runFinished, &loop, &QEventLoop::quit);
  form.findChild<QPushButton*>(QStringLiteral("ButtonConvert"))->click();
  watch.start();
  if (form.RunUnderWay()) loop.exec();
  const QString log = form.findChild<QPlainTextEdit*>(QStringLiteral("MemoInfo"))->toPlainText();
  const bool finished = log.endsWith(QStringLiteral("转换完毕，个别文件需要自己加 USES。")) ||
                        log.endsWith(QStringLiteral("Finished; a few units may need units added to their uses clause by hand."));
  const bool stoppedAsAsked = stopped && (log.endsWith(QStringLiteral("转换已停止。")) ||
                                          log.endsWith(QStringLiteral("Conversion stopped.")));
  if (!pictured) std::fprintf(stderr, "no picture: the progress bar never showed the middle of the run\n");
  return (options.stopAt >= 0 ? stoppedAsAsked : finished) && pictured ? 0 : 1;
}
