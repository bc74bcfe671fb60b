/*
 * Builds the bytes of database list files for a chosen format version. A body is a run of counted
 * blocks: a count and its numbers, a count and its strings and, where a record has frames or
 * animes, their count and bodies. The version decides which numbers exist, and the count before
 * them has to change with it, or a reader would take the following bytes for the wrong field.
 * ListFile puts the version and the record count before the finished bodies.
 */
#include "DatabaseFiles.h"

namespace dbfiles {

RecordBytes AnimeBody(uint32_t version, const std::string& name, const std::vector<Frame>& frames,
                      int16_t paramA, uint8_t flag, int16_t paramB) {
    RecordBytes b;
    // The 3 counts values and not bytes: two of 16 bits and one of 8 take 5 bytes. Before version
    // 55 the three arguments are dropped.
    if (version >= 55) b.I32(3).I16(paramA).U8(flag).I16(paramB);
    else b.I32(0);
    b.I32(1).Str(name);
    b.I32(static_cast<int32_t>(frames.size()));
    // The closing 0 stands where a string count would be: a frame has no strings.
    for (const Frame& f : frames) b.I32(3).I32(f.cell).I32(f.time).I32(f.hold).I32(0);
    return b;
}

RecordBytes AnimeSetBody(uint32_t version, int32_t offsetA, int32_t offsetB, int32_t offsetC,
                         const std::string& name, const std::vector<RecordBytes>& animes) {
    RecordBytes b;
    // Before version 119 offsetC is not written. The animes are appended as they are, so they must
    // have been built for the same version.
    if (version >= 119) b.I32(3).I32(offsetA).I32(offsetB).I32(offsetC);
    else b.I32(2).I32(offsetA).I32(offsetB);
    b.I32(1).Str(name).I32(static_cast<int32_t>(animes.size()));
    for (const RecordBytes& a : animes) b.Append(a);
    return b;
}

RecordBytes BmpCharaExcBody(uint32_t version, int32_t option, int32_t wide, int32_t widthBlocks,
                            const std::string& name, const std::string& file) {
    RecordBytes b;
    // Version 151 gives 0, version 160 gives 1 and version 172 gives 3, matching the two
    // conditional writes below.
    int32_t blocks = (version >= 152 ? 1 : 0) + (version >= 172 ? 2 : 0);
    b.I32(blocks);
    if (version >= 152) b.I32(option);
    if (version >= 172) b.I32(wide).I32(widthBlocks);
    return b.I32(2).Str(name).Str(file);
}

RecordBytes SwordTypeBody(uint32_t version, int32_t option, const std::string& name, const std::string& file,
                          const std::string& fileB, const std::vector<SwordFrame>& frames) {
    RecordBytes b;
    if (version >= 151) b.I32(1).I32(option);
    else b.I32(0);
    b.I32(3).Str(name).Str(file).Str(fileB).I32(static_cast<int32_t>(frames.size()));
    for (const SwordFrame& f : frames) {
        // The mirror pair sits between the offsets and the position, so it shifts all later
        // fields. The option above depends on a different version: 140 has the pair but no option.
        b.I32(version >= 138 ? 10 : 8).I32(f.offsetX).I32(f.offsetY);
        if (version >= 138) b.I32(f.mirrorX).I32(f.mirrorY);
        b.I32(f.position).I32(f.srcX).I32(f.srcY).I32(f.width).I32(f.height).I32(f.time).I32(0);
    }
    return b;
}

RecordBytes EffectBody(uint32_t version, int32_t option, int32_t cellWidth, int32_t cellHeight, int32_t scale,
                       const std::string& name, const std::string& file,
                       const std::vector<std::pair<int32_t, int32_t>>& frames) {
    RecordBytes b;
    if (version >= 151) b.I32(4).I32(option);
    else b.I32(3);
    b.I32(cellWidth).I32(cellHeight).I32(scale).I32(2).Str(name).Str(file);
    b.I32(static_cast<int32_t>(frames.size()));
    for (auto [cell, time] : frames) b.I32(2).I32(cell).I32(time).I32(0);
    return b;
}

RecordBytes EffectParamsBody(int32_t kind, const std::array<int32_t, 5>& params, const std::string& name) {
    RecordBytes b;
    // The 2 stands before six 32-bit numbers, kind and the five params, so here it is not the
    // number of values written.
    b.I32(2).I32(kind);
    for (int32_t p : params) b.I32(p);
    return b.I32(1).Str(name);
}

RecordBytes NamedFileBody(uint32_t version, int32_t option, const std::string& name, const std::string& file) {
    RecordBytes b;
    if (version >= 151) b.I32(1).I32(option);
    else b.I32(0);
    return b.I32(2).Str(name).Str(file);
}

RecordBytes BgmBody(uint32_t version, int32_t option, int32_t volume, const std::string& name,
                    const std::string& file) {
    RecordBytes b;
    // Version 150 gives 0, version 500 gives 1 and version 814 gives 2; below 814 the volume is
    // dropped.
    b.I32((version >= 151 ? 1 : 0) + (version >= 814 ? 1 : 0));
    if (version >= 151) b.I32(option);
    if (version >= 814) b.I32(volume);
    return b.I32(2).Str(name).Str(file);
}

std::string ListFileWithCount(uint32_t version, int32_t count, const std::vector<RecordBytes>& bodies) {
    RecordBytes b;
    // The count is written as given and not compared with bodies, so a header can announce more or
    // fewer records than follow.
    b.U32(version).I32(count);
    for (const RecordBytes& body : bodies) b.Append(body);
    return b.Bytes();
}

std::string ListFile(uint32_t version, const std::vector<RecordBytes>& bodies) {
    return ListFileWithCount(version, static_cast<int32_t>(bodies.size()), bodies);
}

}  // namespace dbfiles
