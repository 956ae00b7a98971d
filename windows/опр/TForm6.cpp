/*
 * Builds the About window from the form6 constants and opens the home page when Label4 is clicked.
 */
#include "windows/опр/TForm6.h"

#include "ui/Shell.h"
#include "windows/опр/Layout.h"

TForm6* Form6 = nullptr;

TForm6::TForm6()
    : ui::Form(form6::Form),
      Label1(*this, form6::Label1),
      Label2(*this, form6::Label2),
      Image1(*this, form6::Image1),
      Label3(*this, form6::Label3),
      Label4(*this, form6::Label4),
      Image2(*this, form6::Image2),
      Image3(*this, form6::Image3) {
    Label4.OnClick = [this] { Label4Click(); };
}

// The target is HomePage, not the label's caption, so a change of address has to be made in both.
void TForm6::Label4Click() { ui::ShellOpenMaximized(*this, form6::HomePage); }
