// brastokpas: the program with its main window. It takes no command-line options; everything it
// needs comes from the settings file beside the executable.
#include <QApplication>
#include <exception>

#include "app/FileSystem.h"
#include "app/window/MainWindow.h"

namespace {

// The last resort for an error that escapes an event handler outside the window's own handlers:
// the window's general error display shows it and the program goes on.
class TApplication : public QApplication {
 public:
  using QApplication::QApplication;
  brastok::TFormMain* form = nullptr;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
      if (form != nullptr) form->ReportError(error.what());
    } catch (...) {
      if (form != nullptr) form->ReportError("unknown error");
    }
    return false;
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  // Only the program's name goes to Qt, so that not even the toolkit's own options apply.
  int qtArgc = argc > 0 ? 1 : 0;
  TApplication application(qtArgc, argv);
  QApplication::setApplicationName(QStringLiteral("Brastok Pas"));

  brastok::TFormMain form(brastok::ExecutableDirectory());
  application.form = &form;
  form.show();
  const int status = QApplication::exec();
  application.form = nullptr;
  return status;
}
