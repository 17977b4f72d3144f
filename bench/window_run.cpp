// One run of the window from the press of its convert button to the end of the run, as a whole
// process that a benchmark can time against the command line:
//   brastokpas_window_run INPUT OUTPUT_DIR [--single]
// The window opens over a fresh folder of its own (so every option is at its default; --single
// clears the merge box), on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise, and is
// shown as a user sees it. Exit status 0 when the run finished, 1 otherwise.
#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "app/window/MainWindow.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s INPUT OUTPUT_DIR [--single]\n", argv[0]);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  QTemporaryDir base;
  brastok::TFormMain form(base.path().toStdString() + "/");
  form.findChild<QLineEdit*>(QStringLiteral("LabeledEditFileName"))->setText(QString::fromLocal8Bit(argv[1]));
  form.findChild<QLineEdit*>(QStringLiteral("LabeledEditOutputDir"))->setText(QString::fromLocal8Bit(argv[2]));
  if (argc > 3 && std::strcmp(argv[3], "--single") == 0)
    form.findChild<QCheckBox*>(QStringLiteral("CheckBoxMultiMode"))->setChecked(false);
  form.show();

  QEventLoop loop;
  QObject::connect(&form, &brastok::TFormMain::runFinished, &loop, &QEventLoop::quit);
  form.findChild<QPushButton*>(QStringLiteral("ButtonConvert"))->click();
  if (form.RunUnderWay()) loop.exec();
  const QString log = form.findChild<QPlainTextEdit*>(QStringLiteral("MemoInfo"))->toPlainText();
  return log.endsWith(QStringLiteral("转换完毕，个别文件需要自己加 USES。")) ? 0 : 1;
}
