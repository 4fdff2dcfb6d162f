// The modeler's manual text.
#include "app/modeler_usage.h"

// Returns the manual as one string, built from adjacent literals that the compiler joins, so each
// text line must bring its own newline.
std::string modelerUsageText() {
    // These statements are written by hand and must be changed along with the code they describe.
    // Status 255, for example, is the -1 from ModelerApplication::Run: main returns it, and only
    // its low eight bits, 255, reach the shell.
    return "Usage: modeler\n"
           "Opens the Vandrel Modeler: a desk lamp in a textured room, posed and shaped\n"
           "with one slider per parameter in the controls window, with an orbit camera,\n"
           "moods and actions. The File menu saves and loads poses (.pos files), saves\n"
           "snapshots (BMP) and exports the scene for a raytracer (.ray).\n"
           "\n"
           "Options:\n"
           "  None: the modeler ignores its command-line arguments.\n"
           "\n"
           "Exit status:\n"
           "  0    the windows were closed or File > Exit was chosen\n"
           "  255  the model's view could not be created (the reason is on standard\n"
           "       error)\n"
           "\n"
           "Files:\n"
           "  The six textures (wood.bmp, monster.bmp, old_man.bmp, nemo.bmp, front.bmp,\n"
           "  steel.bmp) are read from the working folder, else from the program's data\n"
           "  folder, ../share/vandrel-modeler beside its bin folder (installed:\n"
           "  /usr/share/vandrel-modeler). A texture found in neither is named on\n"
           "  standard error and its surfaces are drawn untextured.\n"
           "  The file dialogs keep their settings in ~/.fltk.\n"
           "\n"
           "Examples:\n"
           "  $ modeler\n";
}
