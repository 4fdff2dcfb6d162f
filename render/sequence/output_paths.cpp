// The outputs of a run as names in canonical folders, compared in two ways:
// the files that exist by their identity (device and inode), and all names,
// existing or not, by canonical folder and name pattern over the frames.
#include "render/sequence/output_paths.h"

#include "common/failure.h"
#include "common/safe_file_writer.h"
#include "common/save_target.h"
#include "render/sequence/name_patterns.h"

#include <filesystem>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

namespace fs = std::filesystem;

// The names one output writes: a pattern in a canonical folder. An output's
// existing frame name that is a link to nothing yet adds the name it creates.
struct Candidate {
    const OutputPath* output;
    fs::path folder;
    NamePattern pattern;
    std::optional<int> linkFrame;  // the frame whose link this name is the end of
};

bool isStandardOutput(const OutputPath& output) { return output.path == kStandardOutputName; }

std::string describe(const Candidate& candidate, int frame) {
    std::string text = std::string(candidate.output->option) + " " + candidate.output->path;
    if (candidate.linkFrame)
        frame = *candidate.linkFrame;
    if (candidate.pattern.width > 0 || candidate.linkFrame)
        text += " at frame " + std::to_string(frame);
    return text;
}

fs::path canonicalFolder(const std::string& folder) {
    std::error_code failed;
    fs::path canonical = fs::weakly_canonical(folder, failed);
    if (failed)
        return fs::absolute(folder, failed).lexically_normal();
    return canonical;
}

// Splits path at its last '/' into a canonical folder and a name.
std::pair<fs::path, std::string> folderAndName(const std::string& path) {
    return {canonicalFolder(folderOf(path)), path.substr(path.rfind('/') + 1)};  // npos + 1 is 0
}

Candidate candidateOf(const OutputPath& output, const OutputFrames& frames) {
    std::string path = output.path;
    const bool numbered = frames.numbered && !output.wholeRun;
    const std::string name = path.substr(path.rfind('/') + 1);  // npos + 1 is 0
    if (namePattern(name, numbered, 0, 0).width == 0)
        path = findSaveTarget(path).path;  // a fixed name is written where its links end
    auto [folder, fileName] = folderAndName(path);
    return {&output, folder, namePattern(fileName, numbered, frames.first, frames.last), {}};
}

// The files that exist, by identity; a character device is left out, since it may take several
// outputs.
class ExistingFiles {
public:
    // False, with the message, when the file of st is already an output's.
    bool add(const struct stat& st, const std::string& description, std::string& error) {
        if (S_ISCHR(st.st_mode))
            return true;
        auto [at, added] = owners.emplace(std::pair{st.st_dev, st.st_ino}, description);
        return added || fail(error, at->second + " and " + description + " name the same file");
    }

private:
    std::map<std::pair<dev_t, ino_t>, std::string> owners;
};

// Every existing file a candidate writes, into files; names at the end of
// links to nothing yet become candidates of their own.
bool addExistingFiles(const Candidate& candidate, ExistingFiles& files,
                      std::vector<Candidate>& linkEnds, std::string& error) {
    struct stat st {};
    if (candidate.pattern.width == 0) {
        const fs::path file = candidate.folder / nameAt(candidate.pattern, 0);
        return stat(file.c_str(), &st) != 0 || files.add(st, describe(candidate, 0), error);
    }
    std::error_code failed;
    for (fs::directory_iterator entry(candidate.folder, failed), end; !failed && entry != end;
         entry.increment(failed)) {
        const std::optional<int> frame =
            frameOfName(candidate.pattern, entry->path().filename().string());
        if (!frame)
            continue;
        if (stat(entry->path().c_str(), &st) == 0) {
            if (!files.add(st, describe(candidate, *frame), error))
                return false;
            continue;
        }
        const SaveTarget linkEnd = findSaveTarget(entry->path().string());
        if (linkEnd.kind == SaveTargetKind::Missing) {
            auto [folder, name] = folderAndName(linkEnd.path);
            linkEnds.push_back({candidate.output, folder, namePattern(name, false, 0, 0), frame});
        }
    }
    return true;
}

bool isCharacterDevice(const fs::path& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// False, with the message, when a and b give one name in one folder at some frames.
bool checkPair(const Candidate& a, const Candidate& b, std::string& error) {
    if (a.folder != b.folder)
        return true;
    const std::optional<std::pair<int, int>> frames = sameNameFrames(a.pattern, b.pattern);
    if (!frames)
        return true;
    const std::string name = nameAt(a.pattern, frames->first);
    // A link's end is the name of its own frame: no other output's.
    const bool sameFrameOfOneOutput =
        a.output == b.output && (a.linkFrame ? *a.linkFrame : frames->first) ==
                                    (b.linkFrame ? *b.linkFrame : frames->second);
    if (sameFrameOfOneOutput || isCharacterDevice(a.folder / name))
        return true;
    const bool numbered = a.pattern.width > 0 || b.pattern.width > 0 || a.linkFrame || b.linkFrame;
    return fail(error, describe(a, frames->first) + " and " + describe(b, frames->second) +
                             " name the same file" + (numbered ? ", " + name : ""));
}

// Whether path, after its links, is the terminal standard output is (/dev/stdout on one).
bool isStandardOutputTerminal(const std::string& path) {
    struct stat target {
    }, terminal{};
    return isatty(STDOUT_FILENO) && fstat(STDOUT_FILENO, &terminal) == 0 &&
           stat(path.c_str(), &target) == 0 && S_ISCHR(target.st_mode) &&
           target.st_rdev == terminal.st_rdev;
}

bool checkStandardOutput(const std::vector<const OutputPath*>& outputs, std::string& error) {
    const OutputPath* first = nullptr;
    for (const OutputPath* output : outputs) {
        if (output->binary && !isStandardOutput(*output) && isStandardOutputTerminal(output->path))
            return fail(error, std::string(output->option) + " " + output->path +
                                     ": that is the terminal; send the file to another program "
                                     "with | or to a file with >");
        if (!isStandardOutput(*output))
            continue;
        if (first)
            return fail(error, std::string(first->option) + " - and " + output->option +
                                     " - both write to standard output");
        first = output;
        if (output->binary && isatty(STDOUT_FILENO))
            return fail(error, std::string(output->option) +
                                     " -: standard output is a terminal; send the file to "
                                     "another program with | or to a file with >");
    }
    return true;
}

}  // namespace

bool checkOutputPaths(const std::vector<OutputPath>& outputs, const OutputFrames& frames,
                      std::string& error) {
    std::vector<const OutputPath*> given;
    for (const OutputPath& output : outputs)
        if (!output.path.empty())
            given.push_back(&output);
    if (!checkStandardOutput(given, error))
        return false;

    ExistingFiles files;
    std::vector<Candidate> candidates;
    for (const OutputPath* output : given) {
        if (isStandardOutput(*output)) {
            struct stat st {};
            if (fstat(STDOUT_FILENO, &st) == 0 &&
                !files.add(st, std::string(output->option) + " -", error))
                return false;
            continue;
        }
        candidates.push_back(candidateOf(*output, frames));
    }
    std::vector<Candidate> linkEnds;
    for (const Candidate& candidate : candidates)
        if (!addExistingFiles(candidate, files, linkEnds, error))
            return false;
    candidates.insert(candidates.end(), linkEnds.begin(), linkEnds.end());
    for (size_t i = 0; i < candidates.size(); ++i)
        for (size_t j = i + 1; j < candidates.size(); ++j)
            if (!checkPair(candidates[i], candidates[j], error))
                return false;
    return true;
}
