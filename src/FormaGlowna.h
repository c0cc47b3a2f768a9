/*
 * Declares the window whose component pointers start null and are filled in while the constructor
 * runs, by way of their published names. The click handlers dereference them unchecked, so they
 * rely on that having succeeded.
 */
#pragma once
// The main window: its components and the four menu commands.
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

class TForm1 : public vcl::TForm {
 public:
  vcl::TMainMenu* MainMenu1 = nullptr;
  vcl::TMenuItem* Plik1 = nullptr;
  vcl::TMenuItem* Wyjscie1 = nullptr;
  vcl::TMenuItem* Wczytajpliktekstowyautomatycznie1 = nullptr;
  vcl::TMenuItem* Wczytajobraz1 = nullptr;
  vcl::TMenuItem* Wczytajpliktekstowywspak1 = nullptr;
  vcl::TMemo* Memo1 = nullptr;
  vcl::TOpenDialog* OpenDialog1 = nullptr;
  vcl::TImage* Image1 = nullptr;
  vcl::TSaveDialog* SaveDialog1 = nullptr;

  // The handlers ignore Sender, so what triggered them makes no difference.
  void Wyjscie1Click(vcl::TObject* Sender);
  void Wczytajpliktekstowyautomatycznie1Click(vcl::TObject* Sender);
  void Wczytajobraz1Click(vcl::TObject* Sender);
  void Wczytajpliktekstowywspak1Click(vcl::TObject* Sender);

  explicit TForm1(vcl::TComponent* Owner);
};

extern TForm1* Form1;
