// The modeler's --help text and the reading of its few options.
#include "app/modeler_usage.h"

std::string modelerUsageText() {
    return "Usage: modeler [OPTIONS]\n"
           "Opens the Vandrel Modeler: a desk lamp in a textured room, posed and shaped\n"
           "with one slider per parameter in the controls window, with an orbit camera,\n"
           "moods and actions. The File menu saves and loads poses (.pos files), saves\n"
           "snapshots (BMP) and exports the scene for a raytracer (.ray).\n"
           "\n"
           "Options:\n"
           "  -h, --help             show this text\n"
           "  --version              show the version\n"
           "\n"
           "Exit status:\n"
           "  0  the windows were closed or File > Exit was chosen\n"
           "  2  a wrong command line\n"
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
           "  $ modeler\n"
           "  $ modeler --version\n";
}

ModelerCommandLine readModelerCommandLine(const std::vector<std::string>& args, const std::string& version) {
    ModelerCommandLine line;
    for (const std::string& arg : args) {
        line.start = false;
        if (arg == "-h" || arg == "--help") {
            line.output = modelerUsageText();
            return line;
        }
        if (arg == "--version") {
            line.output = "modeler " + version + "\n";
            return line;
        }
        line.status = 2;
        line.error = "modeler: " + std::string(arg.rfind('-', 0) == 0 ? "unknown option " : "unexpected argument ") +
                     arg + "\nTry 'modeler --help'.\n";
        return line;
    }
    return line;
}
