/*
 * Binds component fields and click handlers to names, then lets the window description wire them
 * up. The three load commands share one open dialog, so each sets its own filter before showing
 * it. Cancelling leaves both panes as they were.
 */
#include "FormaGlowna.h"

#include "text/ReversedLoad.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(vcl::TComponent* Owner) : vcl::TForm(Owner) {
  // What the window description may name.
  Publish("MainMenu1", MainMenu1);
  Publish("Plik1", Plik1);
  Publish("Wyjscie1", Wyjscie1);
  Publish("Wczytajpliktekstowyautomatycznie1", Wczytajpliktekstowyautomatycznie1);
  Publish("Wczytajobraz1", Wczytajobraz1);
  Publish("Wczytajpliktekstowywspak1", Wczytajpliktekstowywspak1);
  Publish("Memo1", Memo1);
  Publish("OpenDialog1", OpenDialog1);
  Publish("Image1", Image1);
  Publish("SaveDialog1", SaveDialog1);
  PublishHandler("Wyjscie1Click", [this](vcl::TObject* s) { Wyjscie1Click(s); });
  PublishHandler("Wczytajpliktekstowyautomatycznie1Click",
                 [this](vcl::TObject* s) { Wczytajpliktekstowyautomatycznie1Click(s); });
  PublishHandler("Wczytajobraz1Click", [this](vcl::TObject* s) { Wczytajobraz1Click(s); });
  PublishHandler("Wczytajpliktekstowywspak1Click", [this](vcl::TObject* s) { Wczytajpliktekstowywspak1Click(s); });
  // Comes last: the names and handlers above must be published before the description refers to
  // them.
  LoadDescription("Form1");
}

void TForm1::Wyjscie1Click(vcl::TObject*) { Close(); }

void TForm1::Wczytajpliktekstowyautomatycznie1Click(vcl::TObject*) {
  OpenDialog1->Filter = "Pliki tekstowe|*.txt|Wszystkie pliki|*.*";
  if (OpenDialog1->Execute()) {
    // Cleared only after a file is chosen, but before it is read, so a load that throws has
    // already lost the old text.
    Memo1->Clear();
    Memo1->Lines->LoadFromFile(OpenDialog1->FileName);
  }
}

void TForm1::Wczytajobraz1Click(vcl::TObject*) {
  // Labels and patterns alternate, so these six parts make three choices.
  OpenDialog1->Filter = "Pliki BMP|*.bmp|Pliki JPG|*.jpg|Wszystkie pliki|*.*";
  if (OpenDialog1->Execute()) Image1->Picture->LoadFromFile(OpenDialog1->FileName);
}

void TForm1::Wczytajpliktekstowywspak1Click(vcl::TObject*) {
  OpenDialog1->Filter = "Pliki tekstowe|*.txt|Wszystkie pliki|*.*";
  if (OpenDialog1->Execute()) {
    Memo1->Clear();
    // Lines go straight into the memo's own list, with no copy held here.
    vcl::LoadReversed(OpenDialog1->FileName, *Memo1->Lines);
  }
}
