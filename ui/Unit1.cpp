#include "ui/Unit1.h"

#include "encoder/EncodeForLua.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(platform::TComponent& Owner) : TForm(Owner, "TForm1") {
    PublishField("Label1", Label1);
    PublishField("Memo1", Memo1);
    PublishField("Button1", Button1);
    PublishField("Memo2", Memo2);
    PublishMethod("Button1Click", &TForm1::Button1Click);
    ReadResource();
}

// The output is emptied first, so an input that cannot be read or encoded
// leaves no stale result behind.
void TForm1::Button1Click(platform::TObject* /*Sender*/) {
    Memo2->Lines->Clear();
    const AnsiText input = Memo1->Lines->Text();
    Memo2->Lines->SetText(EncodeForLua(input));
}
