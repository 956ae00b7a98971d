// The test program builds the application as the real one does, so the tests meet the real windows.
#include <gtest/gtest.h>

#include "ui/Application.h"
#include "windows/Настройки/TForm5.h"
#include "windows/Снимарь2/TForm2.h"
#include "windows/опр/TForm6.h"

int wmain(int argc, wchar_t** argv) {
    testing::InitGoogleTest(&argc, argv);
    ui::Application& application = ui::App();
    application.Initialize();
    application.SetMainFormOnTaskBar(true);
    application.CreateForm(Form2);
    application.CreateForm(Form5);
    application.CreateForm(Form6);
    return RUN_ALL_TESTS();
}
