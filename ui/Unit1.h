// Unit1: the main window, TForm1, with its four controls and the encode button's handler.
#pragma once

#include "platform/Forms.h"

class TForm1 : public platform::TForm {
public:
    explicit TForm1(platform::TComponent& Owner);

    // Bound by name when the stored description TFORM1 is applied.
    platform::TLabel* Label1{};
    platform::TMemo* Memo1{};
    platform::TButton* Button1{};
    platform::TMemo* Memo2{};

    void Button1Click(platform::TObject* Sender);
};

extern TForm1* Form1;
