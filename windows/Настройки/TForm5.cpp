/*
 * Turns two typed numbers into the size of Form2's Image2, the area the next shot copies, then
 * hides the window.
 */
#include "windows/Настройки/TForm5.h"

#include "base/TextToInt.h"
#include "windows/Настройки/Layout.h"
#include "windows/Снимарь2/TForm2.h"

TForm5* Form5 = nullptr;

TForm5::TForm5()
    : ui::Form(form5::Form),
      Label1(*this, form5::Label1),
      Label2(*this, form5::Label2),
      Label3(*this, form5::Label3),
      Edit1(*this, form5::Edit1),
      Edit2(*this, form5::Edit2),
      Button1(*this, form5::Button1) {
    Button1.OnClick = [this] { Button1Click(); };
}

void TForm5::Button1Click() {
    // Both read before either is applied: a typing error changes nothing.
    const int height = base::TextToInt(Edit1.Text());
    const int width = base::TextToInt(Edit2.Text());
    // Form2 must already exist. The typed size lasts until TForm2 next fits the surface to the
    // screen, as it does after a click on its tray icon.
    Form2->Image2.SetHeight(height);
    Form2->Image2.SetWidth(width);
    Hide();
}
