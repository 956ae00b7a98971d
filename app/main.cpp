// The program's entry: the application object, the three windows in their order, the loop.
#include "ui/Application.h"
#include "windows/Настройки/TForm5.h"
#include "windows/Снимарь2/TForm2.h"
#include "windows/опр/TForm6.h"

int wmain() {
    ui::Application& application = ui::App();
    bool started = false;
    application.Dispatch([&] {
        application.Initialize();
        application.SetMainFormOnTaskBar(true);
        application.CreateForm(Form2);
        application.CreateForm(Form5);
        application.CreateForm(Form6);
        started = true;
    });
    const int code = started ? application.Run() : 1;
    application.DestroyForms();
    return code;
}
