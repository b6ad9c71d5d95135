// The program: the application object, its title, the main form from TFORM1, the event loop.
#include "platform/StartUp.h"
#include "ui/Unit1.h"

using platform::Application;

int main(int argc, char* argv[]) {
    return platform::StartUp(argc, argv, [] {
        Application->Initialize();
        Application->Title = "Ворнелик 0.9 by Quorvel";
        Application->CreateForm(Form1);
        Application->Run();
    });
}
