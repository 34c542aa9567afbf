// Writes the program's pictures from car_pictures.h: car_xfg.bmp, car_xr.bmp and morvaine.ico, into
// the folder given as the only argument, or beside this source file when there is none.
#include "car_pictures.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "draw_pictures: cannot write %s\n", path.string().c_str());
        return false;
    }
    std::printf("%s (%zu bytes)\n", path.string().c_str(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    namespace pictures = morvaine::pictures;
    const std::filesystem::path folder =
        argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::path(__FILE__).parent_path();
    bool ok = writeFile(folder / "car_xfg.bmp", pictures::carPictureBmp(pictures::kPictureXFG));
    ok = writeFile(folder / "car_xr.bmp", pictures::carPictureBmp(pictures::kPictureXR)) && ok;
    ok = writeFile(folder / "morvaine.ico", pictures::programIconIco()) && ok;
    return ok ? 0 : 1;
}
