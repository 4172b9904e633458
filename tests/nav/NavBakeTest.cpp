// The navigation mesh's built tiles kept in a file between runs: read back only when they were made
// from the same input, settings and code, built again (and the file written anew) when the file is
// missing, stale or damaged, and the mesh the same in every case.
#include "engine/nav/NavBake.h"
#include "engine/nav/NavMesh.h"
#include "tests/support/SceneFixture.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourTileCacheBuilder.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// 60 × 50 m of rolling ground (several tiles) with a turned wall, a low step, a crate and a tank.
NavBuildInput Yard() {
    NavBuildInput in;
    in.areaMin = {-30, -25};
    in.areaMax = {30, 25};
    in.height = [](float x, float z) { return 0.8f * std::sin(x * 0.15f) + 0.5f * std::cos(z * 0.2f); };
    // Each box is a centre, half extents and a rotation. The wall is centred at y = 1 with a half
    // height of 2, so it spans y = -1 to 3 and stands through the ground, whose height stays
    // within 1.3 of zero. It must stay first in the list, because the tests that move or turn the
    // wall reach it as boxes[0].
    in.boxes.push_back({{0, 1, 0}, {0.5f, 2.0f, 9.0f}, Quaternion::Euler(0, 30, 0)});
    in.boxes.push_back({{12, 0.1f, -6}, {3, 0.2f, 3}, Quaternion::Identity()});
    // The crate stays last, since the test that takes it away does so with pop_back.
    in.boxes.push_back({{-14, 0.5f, 10}, {1, 1, 1}, Quaternion::Identity()});
    in.cylinders.push_back({{8, -0.5f, 12}, 2.0f, 3.0f});
    return in;
}

// Every tile of the Detour mesh, byte for byte, in slot order (empty for an empty slot).
std::vector<std::vector<unsigned char>> Tiles(const NavMesh& mesh) {
    std::vector<std::vector<unsigned char>> out;
    const dtNavMesh* nav = mesh.DetourMesh();
    for (int i = 0; i < nav->getMaxTiles(); ++i) {
        const dtMeshTile* tile = nav->getTile(i);
        out.emplace_back();
        // A slot without a header still adds its empty entry, so index i in the result is always
        // slot i. Two meshes holding the same tiles in different slots therefore compare as
        // different.
        if (tile->header) out.back().assign(tile->data, tile->data + tile->dataSize);
    }
    return out;
}

// The mesh as built, and again after a box is carved out of it at run time (so the tile layers the
// mesh keeps for such changes are compared too).
struct Snapshot {
    // The defaulted comparison needs both lists to match, so a mesh that was read back correctly
    // but carves differently later still fails.
    std::vector<std::vector<unsigned char>> built, carved;
    bool operator==(const Snapshot&) const = default;
};

// This changes the mesh it is given: the box stays in it afterwards. Take a mesh once, straight
// after building it, or the built list will already contain the carved box.
Snapshot Take(NavMesh& mesh) {
    Snapshot s;
    s.built = Tiles(mesh);
    // An id of 0 means the obstacle was refused. Without this check, two meshes that both refused
    // the box would compare equal with nothing carved.
    EXPECT_NE(mesh.AddBoxObstacle({-5, 0, -5}, {2, 1, 6}, 20), 0u);
    EXPECT_TRUE(mesh.UpdateObstacles());
    s.carved = Tiles(mesh);
    return s;
}

// The reference the other meshes are held against. No bake file is set here, so the tiles must
// come from a real build, whatever the fixture's file holds at that moment.
Snapshot BuiltFresh(const NavBuildInput& in, const NavBuildSettings& settings = {}) {
    NavMesh mesh;
    mesh.Build(in, settings);
    EXPECT_FALSE(mesh.BuiltFromBake());
    return Take(mesh);
}

class NavBake : public ::testing::Test {
protected:
    // The folder name joins the process id and the test's name, so tests running side by side do
    // not touch each other's files. Removing it first clears what an earlier run with the same id
    // may have left.
    NavBake() {
        dir_ = fs::temp_directory_path() /
               ("holdout-navbake-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        // Neither the folder nor "sub" is created here, so the first build that keeps its tiles
        // has to make both.
        file_ = dir_ / "sub" / "yard.bake";
    }
    ~NavBake() override { fs::remove_all(dir_); }

    // Builds with the bake file; says whether the tiles were read back.
    bool Build(NavMesh& mesh, const NavBuildInput& in, const NavBuildSettings& settings = {}) {
        // The file has to be set before Build, because that call is the one that reads or writes
        // it.
        mesh.SetBakeFile(file_);
        mesh.Build(in, settings);
        return mesh.BuiltFromBake();
    }
    // A file that cannot be opened gives an empty vector, not an error, so callers check for a
    // file or a minimum size first.
    std::vector<char> FileBytes() const {
        std::ifstream in(file_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Truncating matters for the shortened cases: without it the old tail would remain after the
    // new bytes. The stream makes no folders, so a build must have written the file before.
    void SetFileBytes(const std::vector<char>& bytes) const {
        std::ofstream out(file_, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    fs::path dir_, file_;
    // Lines pile up across all the builds of a test, so a test that counts them calls Clear just
    // before the build it is about.
    testing_support::LogCapture log;
};

TEST_F(NavBake, TheFirstBuildWritesTheTilesAndTheNextReadsThemBackIntoTheSameMesh) {
    const Snapshot fresh = BuiltFresh(Yard());

    NavMesh first;
    EXPECT_FALSE(Build(first, Yard()));
    ASSERT_TRUE(fs::is_regular_file(file_));
    // Taking the first mesh carves a box into it after the file was written. Had that carving
    // reached the file, the second mesh's built tiles would differ from the fresh ones.
    EXPECT_EQ(Take(first), fresh);

    NavMesh second;
    EXPECT_TRUE(Build(second, Yard()));
    EXPECT_EQ(Take(second), fresh);
    NavPath path;
    // The straight line between these points runs through the turned wall at the origin, so a
    // complete path has to lead round it on the tiles read back.
    ASSERT_TRUE(second.CalculatePath({-20, 0, 0}, {20, 0, 0}, path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);

    // A first run finds no file: nothing is worth a line then; the read-back says nothing either.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    // Nothing is left beside the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(file_.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(NavBake, TilesBakedForOtherInputOrSettingsAreBuiltAgain) {
    struct Change {
        const char* name;
        std::function<void(NavBuildInput&, NavBuildSettings&)> apply;
    };
    // Each entry makes one change to a copy of the yard or to the default settings, so a change
    // that goes unnoticed is named by the trace.
    const Change changes[] = {
        {"a wall moved a little", [](NavBuildInput& in, NavBuildSettings&) { in.boxes[0].center.x += 0.05f; }},
        {"a wall turned", [](NavBuildInput& in, NavBuildSettings&) {
             in.boxes[0].rotation = Quaternion::Euler(0, 31, 0);
         }},
        {"a crate taken away", [](NavBuildInput& in, NavBuildSettings&) { in.boxes.pop_back(); }},
        {"the tank wider", [](NavBuildInput& in, NavBuildSettings&) { in.cylinders[0].radius += 0.2f; }},
        {"a second tank", [](NavBuildInput& in, NavBuildSettings&) {
             in.cylinders.push_back({{-20, -1, -15}, 1, 2});
         }},
        {"the ground raised in one place", [](NavBuildInput& in, NavBuildSettings&) {
             // The old function is captured by value under another name. The new one then calls
             // the old one and not itself.
             in.height = [base = in.height](float x, float z) {
                 // Only 2 < x < 4 and -3 < z < -1 rise, by 0.5 m. The change shows nowhere but in
                 // the heights the function returns there, so noticing it takes looking at those
                 // values.
                 return base(x, z) + (std::fabs(x - 3) < 1 && std::fabs(z + 2) < 1 ? 0.5f : 0.0f);
             };
         }},
        {"the ground sampled closer", [](NavBuildInput& in, NavBuildSettings&) { in.sampleSpacing = 0.5f; }},
        {"a larger area", [](NavBuildInput& in, NavBuildSettings&) { in.areaMax.x += 1; }},
        {"wider agents", [](NavBuildInput&, NavBuildSettings& s) { s.agentRadius = 0.7f; }},
        {"a higher step", [](NavBuildInput&, NavBuildSettings& s) { s.maxClimb = 0.6f; }},
        {"a steeper slope", [](NavBuildInput&, NavBuildSettings& s) { s.maxSlope = 50; }},
        {"finer cells", [](NavBuildInput&, NavBuildSettings& s) { s.cellSize = 0.25f; }},
        {"smaller tiles", [](NavBuildInput&, NavBuildSettings& s) { s.tileSize = 48; }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        NavBuildInput in = Yard();
        NavBuildSettings settings;
        c.apply(in, settings);
        NavMesh original;
        // From the second change on, the file still holds the previous change's tiles, so this
        // build logs a line of its own. The log is cleared after it so that the count below covers
        // the changed build alone.
        Build(original, Yard()); // the bake now holds the unchanged yard
        log.Clear();

        NavMesh changed;
        EXPECT_FALSE(Build(changed, in, settings));
        EXPECT_EQ(Take(changed), BuiltFresh(in, settings));
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find("were made from other geometry, settings or code; building them again"),
                  std::string::npos)
            << log.Lines()[0];
        // The bake was written anew for the changed input.
        NavMesh again;
        EXPECT_TRUE(Build(again, in, settings));
        log.Clear();
    }
}

TEST_F(NavBake, ADamagedFileIsReportedOnceAndTheTilesBuiltAndWrittenAgain) {
    struct Damage {
        const char* name;
        std::function<void(std::vector<char>&)> apply;
    };
    // The sizes assume a good file longer than 1000 bytes, checked below; on a shorter one,
    // resizing to 20 or 40 could lengthen it instead of cutting it.
    const Damage damages[] = {
        {"empty", [](std::vector<char>& b) { b.clear(); }},
        {"cut inside its header", [](std::vector<char>& b) { b.resize(20); }},
        {"its header alone", [](std::vector<char>& b) { b.resize(40); }},
        {"cut short by a byte", [](std::vector<char>& b) { b.pop_back(); }},
        {"cut to half", [](std::vector<char>& b) { b.resize(b.size() / 2); }},
        {"bytes added after it", [](std::vector<char>& b) { b.insert(b.end(), 16, '\0'); }},
        {"a byte of a tile changed", [](std::vector<char>& b) { b[b.size() / 2] ^= 0x10; }},
        {"its last byte changed", [](std::vector<char>& b) { b.back() ^= 0x01; }},
        {"another kind of file", [](std::vector<char>& b) { std::fill(b.begin(), b.begin() + 8, 'x'); }},
    };
    NavMesh seed;
    Build(seed, Yard());
    const std::vector<char> good = FileBytes();
    ASSERT_GT(good.size(), 1000u);
    const Snapshot fresh = BuiltFresh(Yard());
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        // Each damage starts from a new copy of the good bytes, so the damages do not add up.
        std::vector<char> bytes = good;
        d.apply(bytes);
        SetFileBytes(bytes);
        log.Clear();

        NavMesh mesh;
        EXPECT_FALSE(Build(mesh, Yard()));
        EXPECT_EQ(Take(mesh), fresh);
        ASSERT_EQ(log.Lines().size(), 1u);
        // The reason inside the brackets depends on the damage, so the text before it and after it
        // is matched separately.
        EXPECT_NE(log.Lines()[0].find("navigation: the baked tiles in " + file_.string() + " are damaged ("),
                  std::string::npos)
            << log.Lines()[0];
        EXPECT_NE(log.Lines()[0].find("); building them again"), std::string::npos) << log.Lines()[0];
        // Equality with the first file also shows that the same input gives the same bytes each
        // time it is baked.
        EXPECT_EQ(FileBytes(), good) << "the file is written anew";
        NavMesh again;
        EXPECT_TRUE(Build(again, Yard()));
    }
}

// Tiles that pass the file's checksum (written so, as a faulty writer would) but do not fit the mesh
// are not put in it.
TEST_F(NavBake, TilesThatDoNotFitTheMeshAreNotReadBack) {
    struct Fault {
        const char* name;
        // The first layer of the first tile, and the mesh tiles.
        std::function<void(std::vector<unsigned char>& layer, std::vector<std::vector<unsigned char>>& meshTiles)>
            apply;
        // The reason expected inside the log line's brackets. It shows which check turned the
        // tiles down, not merely that one did.
        const char* problem;
    };
    const Fault faults[] = {
        {"a layer of another tile",
         [](std::vector<unsigned char>& layer, std::vector<std::vector<unsigned char>>&) {
             // The header is copied out, changed and copied back, as the byte buffer promises no
             // alignment for the struct.
             dtTileCacheLayerHeader h;
             std::memcpy(&h, layer.data(), sizeof h);
             h.tx += 1;
             std::memcpy(layer.data(), &h, sizeof h);
         },
         "layer 0 of tile 0 is not a layer of that tile"},
        {"a layer longer than its header says",
         [](std::vector<unsigned char>& layer, std::vector<std::vector<unsigned char>>&) { layer.push_back(0); },
         "layer 0 of tile 0 is not a layer of that tile"},
        {"a mesh tile off the mesh",
         [](std::vector<unsigned char>&, std::vector<std::vector<unsigned char>>& meshTiles) {
             dtMeshHeader h;
             std::memcpy(&h, meshTiles[0].data(), sizeof h);
             h.x = 99;
             std::memcpy(meshTiles[0].data(), &h, sizeof h);
         },
         "mesh tile 0 is not a tile of this mesh"},
        {"a mesh tile claiming more polygons than it holds",
         [](std::vector<unsigned char>&, std::vector<std::vector<unsigned char>>& meshTiles) {
             dtMeshHeader h;
             std::memcpy(&h, meshTiles[0].data(), sizeof h);
             // The header now promises more polygons than the unchanged byte count has room for.
             h.polyCount += 1000;
             std::memcpy(meshTiles[0].data(), &h, sizeof h);
         },
         "mesh tile 0 is not a tile of this mesh"},
        {"two mesh tiles in one place",
         [](std::vector<unsigned char>&, std::vector<std::vector<unsigned char>>& meshTiles) {
             // Both copies are sound tiles by themselves. The clash appears only on adding them,
             // when Detour refuses a second tile at a place already taken.
             meshTiles[1] = meshTiles[0];
         },
         "a mesh tile does not go in"},
    };
    NavMesh seed;
    Build(seed, Yard());
    const std::vector<char> good = FileBytes();
    // The key and the tile count stand in the file's header, after its 8-byte mark and format.
    uint32_t tileCount = 0;
    uint64_t key = 0;
    std::memcpy(&tileCount, good.data() + 12, sizeof tileCount);
    // Bytes 0 to 7 are the mark, 8 to 11 the format, 12 to 15 the tile count and 16 to 23 the key.
    std::memcpy(&key, good.data() + 16, sizeof key);
    const Snapshot fresh = BuiltFresh(Yard());
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        SetFileBytes(good);
        navbake::ReadResult read = navbake::Read(file_, key, static_cast<int>(tileCount), 4, 1000);
        ASSERT_EQ(read.status, navbake::ReadStatus::Read);
        ASSERT_FALSE(read.tiles.empty());
        ASSERT_FALSE(read.tiles[0].empty());
        ASSERT_FALSE(read.meshTiles.empty());
        ASSERT_GE(read.meshTiles.size(), 2u);
        // The bytes are copied out because a fault may change or lengthen them, while the entries
        // read back are only a pointer and a size.
        std::vector<unsigned char> layer(read.tiles[0][0].data, read.tiles[0][0].data + read.tiles[0][0].size);
        std::vector<std::vector<unsigned char>> meshBytes;
        for (const navbake::LayerBytes& t : read.meshTiles)
            meshBytes.emplace_back(t.data, t.data + t.size);
        f.apply(layer, meshBytes);
        navbake::TileLayerBytes tiles = read.tiles;
        // The pointer is taken after the fault is applied, since push_back may move the buffer.
        // The layer and meshBytes must stay alive until Write returns.
        tiles[0][0] = {layer.data(), static_cast<int>(layer.size())};
        std::vector<navbake::LayerBytes> meshTiles;
        for (const auto& t : meshBytes)
            meshTiles.push_back({t.data(), static_cast<int>(t.size())});
        std::string error;
        // Writing under the same key keeps the file from being passed over as stale, so the build
        // gets as far as checking the tiles themselves.
        ASSERT_TRUE(navbake::Write(file_, key, tiles, meshTiles, error)) << error;
        log.Clear();

        NavMesh mesh;
        EXPECT_FALSE(Build(mesh, Yard()));
        EXPECT_EQ(Take(mesh), fresh);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find(std::string("are damaged (") + f.problem + "); building them again"),
                  std::string::npos)
            << log.Lines()[0];
        EXPECT_EQ(FileBytes(), good) << "the file is written anew";
    }
}

TEST_F(NavBake, AFileThatCannotBeWrittenLeavesTheMeshBuiltAndSaysSo) {
    // The bake's folder would have to be where a plain file stands.
    fs::create_directories(dir_);
    // The temporary stream closes at the end of this statement, leaving a plain file named "sub"
    // where the bake's parent folder should go.
    std::ofstream(dir_ / "sub") << "in the way";
    NavMesh mesh;
    EXPECT_FALSE(Build(mesh, Yard()));
    EXPECT_EQ(Take(mesh), BuiltFresh(Yard()));
    // The one line is about the failed write; finding no bake to read adds none.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("navigation: cannot keep the built tiles: "), std::string::npos)
        << log.Lines()[0];
}

TEST_F(NavBake, NoFileIsReadOrWrittenWithoutABakeFile) {
    NavMesh mesh;
    mesh.Build(Yard());
    EXPECT_TRUE(mesh.BakeFile().empty());
    EXPECT_FALSE(mesh.BuiltFromBake());
    // The fixture removed this folder before the test, so its presence now would mean the build
    // had written something.
    EXPECT_FALSE(fs::exists(dir_));
}

} // namespace
