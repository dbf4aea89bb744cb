#pragma once
// Content: scenes (content/scenes/<Name>.json) and templates
// (content/resources/<path>.json) in the format of engine/core/CONTENT_FORMAT.md.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// Bad content: names the file and the JSON path of the offending value,
// e.g. "content/scenes/Garage.json: /objects/2/components/0/fields/speed: expected a number".
class ContentError : public std::runtime_error {
public:
    ContentError(std::string file, std::string jsonPath, std::string message);
    const std::string& file() const { return file_; }
    const std::string& jsonPath() const { return jsonPath_; }
    const std::string& problem() const { return problem_; }

private:
    std::string file_, jsonPath_, problem_;
};

// Loads `file` (a scene or a template) into a scratch area of the current Engine,
// resolves every type, field, method, reference and resource name, and discards
// it. No callback runs. Throws ContentError at the first problem.
void CheckContentFile(const std::filesystem::path& file);

// Every scene and template under the Engine's content directory, in path order;
// one error per bad file.
std::vector<ContentError> CheckAllContent();

}  // namespace engine
