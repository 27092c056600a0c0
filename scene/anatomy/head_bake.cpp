// The runtime half of the head bake: the sculpt's parts, the mesh coding and the fingerprint. The
// mesher and the simplifier run only in the bake (tools/anatomy-bake/mesher.cpp).
// Sections: the sculpt's parts, coding, fingerprint.
#include "scene/anatomy/head_bake.hpp"

#include "engine/bit_coder.hpp"
#include "scene/anatomy/head.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

namespace scene::anatomy {

using lv::Vec3;

// ---- The sculpt's parts and the gradient of their distance functions ----------------------------

Vec3 distanceGradient(const DistanceFn& f, Vec3 p, float h) {
    float dx = f({p.x + h, p.y, p.z}) - f({p.x - h, p.y, p.z});
    float dy = f({p.x, p.y + h, p.z}) - f({p.x, p.y - h, p.z});
    float dz = f({p.x, p.y, p.z + h}) - f({p.x, p.y, p.z - h});
    return Vec3{dx, dy, dz} / (2 * h);
}

const PartSculpt& partSculpt(HeadPart part) {
    static const PartSculpt parts[] = {
        {"skin", headDistance, {-2.0f, -2.3f, -1.75f}, {2.0f, 1.26f, 0.64f}},
        {"hair", hairDistance, {-0.95f, -0.95f, -1.75f}, {0.95f, 1.3f, 0.45f}},
        {"top", topDistance, {-2.15f, -4.7f, -1.4f}, {2.15f, -1.45f, 0.32f}},
    };
    return parts[size_t(part)];
}

// ---- Coding -------------------------------------------------------------------------------------
// The triangles are walked across the surface, each one next to a recent one where it
// can be, and coded as that shared edge (a slot in a small list of recent edges) plus its third
// vertex, which is mostly a new one. Vertices are numbered in the order the walk meets them.
// A new vertex's position is predicted from the triangle on the other side of the shared edge
// (the parallelogram rule) and only the difference is stored; the shading normals are stored as
// the difference from the normal the decoded triangles give. Each kind of number goes in its own
// stream, and the streams are arithmetic coded (engine/bit_coder.hpp) with models of their own.
//
// Triangle codes, one byte each: the high nibble is the edge slot (kNoEdge: a triangle coded by
// its three vertices), the low nibble the third vertex: 0 new, 1..kNearSlots a vertex already
// joined to the shared edge's ends along the rim of the decoded surface (mostly the first or the
// second: the walk closing onto its previous lap), kFarVertex a vertex given in the index stream
// as (next number - its number).

namespace {
constexpr int kEdgeSlots = 15, kNoEdge = 15;
constexpr int kFarVertex = 15;
constexpr ptrdiff_t kNearSlots = 12; // six rim edges in and six out
constexpr uint32_t kNoVertex = UINT32_MAX;

uint32_t zigzag(int32_t v) {
    return (uint32_t(v) << 1) ^ uint32_t(v >> 31);
}
int32_t unzigzag(uint32_t v) {
    return int32_t(v >> 1) ^ -int32_t(v & 1);
}

struct Reader {
    const uint8_t* p;
    const uint8_t* end;
    uint32_t u32() {
        if (end - p < 4) throw std::runtime_error("head data ends early");
        uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        p += 4;
        return v;
    }
};

// The decoded streams, read in order.
template <class T> struct Values {
    const std::vector<T>& v;
    size_t i = 0;
    T next() {
        if (i >= v.size()) throw std::runtime_error("head data ends early");
        return v[i++];
    }
};

struct Streams {
    std::vector<uint8_t> ops;
    std::vector<uint32_t> far, pos, nrm;
};

// The streams' arithmetic coding. A triangle code is coded in the context of the one before it
// (the walk repeats a few patterns); a position or normal difference in that of the size of
// the previous difference of the same coordinate (the steps are small where the surface is
// smooth and larger where it turns).
int sizeClass(uint32_t v) {
    int n = 0;
    while (v && n < 6) v >>= 1, ++n;
    return n;
}

struct StreamModels {
    lv::ByteModel ops[256];
    lv::NumberModel far;
    lv::NumberModel pos[3][7];
    lv::NumberModel nrm[2][7];

    template <class Coder, class Code> void walk(Coder& coder, Streams& s, Code code) {
        uint8_t previous = 0;
        for (uint8_t& op : s.ops) {
            code(coder, ops[previous], op);
            previous = op;
        }
        for (uint32_t& v : s.far) code(coder, far, v);
        uint32_t last[3] = {0, 0, 0};
        for (size_t i = 0; i < s.pos.size(); ++i) {
            code(coder, pos[i % 3][sizeClass(last[i % 3])], s.pos[i]);
            last[i % 3] = s.pos[i];
        }
        last[0] = last[1] = 0;
        for (size_t i = 0; i < s.nrm.size(); ++i) {
            code(coder, nrm[i % 2][sizeClass(last[i % 2])], s.nrm[i]);
            last[i % 2] = s.nrm[i];
        }
    }
    void encode(lv::BitEncoder& coder, Streams& s) {
        walk(coder, s, [](lv::BitEncoder& c, auto& model, auto& v) { model.put(c, v); });
    }
    void decode(lv::BitDecoder& coder, Streams& s) {
        walk(coder, s, [](lv::BitDecoder& c, auto& model, auto& v) { v = model.get(c); });
    }
};

uint64_t morton(Vec3 p) {
    auto spread = [](uint64_t x) {
        x &= 0x1FFFFF;
        x = (x | x << 32) & 0x1F00000000FFFFull;
        x = (x | x << 16) & 0x1F0000FF0000FFull;
        x = (x | x << 8) & 0x100F00F00F00F00Full;
        x = (x | x << 4) & 0x10C30C30C30C30C3ull;
        x = (x | x << 2) & 0x1249249249249249ull;
        return x;
    };
    auto q = [](float v, float lo) { return uint64_t(std::max(0.f, (v - lo) * 4096.f)); };
    return spread(q(p.x, -2.f)) | spread(q(p.y, -5.f)) << 1 | spread(q(p.z, -2.f)) << 2;
}

// Octahedral mapping of unit vectors to [-1, 1]^2 and back.
lv::Vec2 octEncode(Vec3 n) {
    float s = std::abs(n.x) + std::abs(n.y) + std::abs(n.z);
    float x = n.x / s, y = n.y / s;
    if (n.z < 0) {
        float ox = (1 - std::abs(y)) * (x < 0 ? -1.f : 1.f), oy = (1 - std::abs(x)) * (y < 0 ? -1.f : 1.f);
        x = ox, y = oy;
    }
    return {x, y};
}
Vec3 octDecode(float x, float y) {
    Vec3 n{x, y, 1 - std::abs(x) - std::abs(y)};
    if (n.z < 0) {
        float ox = (1 - std::abs(y)) * (x < 0 ? -1.f : 1.f), oy = (1 - std::abs(x)) * (y < 0 ? -1.f : 1.f);
        n.x = ox, n.y = oy;
    }
    return n.normalized();
}
std::array<int32_t, 2> octQuantise(Vec3 n, int bits) {
    const float scale = float((1 << bits) - 1) * 0.5f;
    lv::Vec2 e = octEncode(n);
    return {int32_t(std::lround((e.x + 1) * scale)), int32_t(std::lround((e.y + 1) * scale))};
}
Vec3 octDequantise(std::array<int32_t, 2> c, int bits) {
    const float inv = 2.f / float((1 << bits) - 1);
    return octDecode(float(c[0]) * inv - 1.f, float(c[1]) * inv - 1.f);
}

using Cell = std::array<int32_t, 3>;
Vec3 dequantise(const Cell& c, float quantum) {
    return {float(c[0]) * quantum, float(c[1]) * quantum, float(c[2]) * quantum};
}

// The normals the triangles give: the area-weighted mean of the faces round each vertex. The
// coder and the decoder both predict with this, on the same decoded positions.
std::vector<Vec3> faceNormals(const std::vector<Vec3>& P, const std::vector<std::array<uint32_t, 3>>& T) {
    std::vector<Vec3> n(P.size(), Vec3{});
    for (auto& t : T) {
        Vec3 f = lv::cross(P[t[1]] - P[t[0]], P[t[2]] - P[t[0]]);
        for (uint32_t v : t) n[v] += f;
    }
    for (Vec3& v : n) {
        v = v.normalized();
        if (v.sqrLength() == 0) v = Vec3{0, 0, 1};
    }
    return n;
}

// The recent edges, in the same order in the coder and the decoder (front = 0).
struct Edge {
    uint32_t a, b, opposite; // a -> b as its triangle runs; opposite is that triangle's third vertex
};
struct Recent {
    std::array<Edge, kEdgeSlots> edges;
    Recent() { edges.fill({kNoVertex, kNoVertex, kNoVertex}); }
    void pushEdge(Edge e) {
        std::copy_backward(edges.begin(), edges.end() - 1, edges.end());
        edges[0] = e;
    }
    // After a triangle (a, b, c) coded across its edge a -> b.
    void afterTriangle(uint32_t a, uint32_t b, uint32_t c, bool all) {
        if (all) pushEdge({a, b, c});
        pushEdge({b, c, a});
        pushEdge({c, a, b});
    }
};

// The rim of the decoded surface: the directed edges of decoded triangles whose other side has
// no triangle yet, kept per vertex (outgoing and incoming), the latest last. A vertex keeps a
// few of each; when more meet there the oldest is forgotten, alike in the coder and the decoder.
struct Rim {
    struct Links {
        std::array<uint32_t, 6> v;
        uint32_t n = 0;
        bool erase(uint32_t x) {
            for (uint32_t i = 0; i < n; ++i)
                if (v[i] == x) {
                    std::copy(v.begin() + i + 1, v.begin() + n, v.begin() + i);
                    --n;
                    return true;
                }
            return false;
        }
        void push(uint32_t x) {
            if (n == v.size()) erase(v[0]);
            v[n++] = x;
        }
    };
    std::vector<Links> out, in;
    explicit Rim(size_t vertices) : out(vertices), in(vertices) {}
    void addEdge(uint32_t u, uint32_t v) {
        if (out[v].erase(u)) {
            in[u].erase(v);
            return;
        }
        out[u].push(v);
        in[v].push(u);
    }
    void addTriangle(const std::array<uint32_t, 3>& t) {
        for (int k = 0; k < 3; ++k) addEdge(t[k], t[(k + 1) % 3]);
    }
    // The candidates for the third vertex c of a triangle (b, a, c) across the rim edge a -> b:
    // vertices with a rim edge c -> a, then those with b -> c, the latest first.
    struct Near {
        std::array<uint32_t, 12> v;
        size_t n = 0;
    };
    Near near(uint32_t a, uint32_t b) const {
        Near list;
        auto add = [&](const Links& from) {
            for (uint32_t i = from.n; i-- > 0;) {
                uint32_t c = from.v[i];
                if (c != a && c != b &&
                    std::find(list.v.begin(), list.v.begin() + list.n, c) == list.v.begin() + list.n)
                    list.v[list.n++] = c;
            }
        };
        add(in[a]);
        add(out[b]);
        return list;
    }
};

// How a new vertex's position is predicted: from the parallelogram a + b - opposite, or (no
// triangle to lean on) from the vertex numbered before it.
struct Prediction {
    uint32_t a = kNoVertex, b = kNoVertex, opposite = kNoVertex;
};
Cell predict(const Prediction& pr, const std::vector<Cell>& cells, size_t v) {
    if (pr.a != kNoVertex) {
        const Cell &a = cells[pr.a], &b = cells[pr.b], &o = cells[pr.opposite];
        return {a[0] + b[0] - o[0], a[1] + b[1] - o[1], a[2] + b[2] - o[2]};
    }
    return v ? cells[v - 1] : Cell{0, 0, 0};
}
} // namespace


std::vector<uint8_t> encodeMesh(const RawMesh& mesh, float quantum, int normalBits) {
    if (normalBits < 0 || normalBits > 16)
        throw std::invalid_argument("encodeMesh: normal precision out of range");
    std::vector<Cell> cellOf(mesh.positions.size());
    for (size_t v = 0; v < mesh.positions.size(); ++v) {
        const Vec3& p = mesh.positions[v];
        cellOf[v] = {int32_t(std::lround(p.x / quantum)), int32_t(std::lround(p.y / quantum)),
                     int32_t(std::lround(p.z / quantum))};
    }
    // Triangles that the quantised positions make flat cover nothing: they are left out. The
    // rest start in the order of a Morton curve of their centres, where the walk jumps to when
    // it has nothing next to it.
    std::vector<uint32_t> order;
    std::vector<uint64_t> key(mesh.triangles.size());
    for (uint32_t i = 0; i < mesh.triangles.size(); ++i) {
        auto& t = mesh.triangles[i];
        const Cell &a = cellOf[t[0]], &b = cellOf[t[1]], &c = cellOf[t[2]];
        int64_t u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        if (u[1] * w[2] - u[2] * w[1] == 0 && u[2] * w[0] - u[0] * w[2] == 0 &&
            u[0] * w[1] - u[1] * w[0] == 0)
            continue;
        order.push_back(i);
        key[i] = morton((mesh.positions[t[0]] + mesh.positions[t[1]] + mesh.positions[t[2]]) / 3.f);
    }
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return key[a] < key[b]; });
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> byEdge; // directed edge -> triangle
    for (uint32_t f : order) {
        auto& t = mesh.triangles[f];
        for (int k = 0; k < 3; ++k) byEdge[{t[k], t[(k + 1) % 3]}] = f;
    }

    std::vector<uint32_t> number(mesh.positions.size(), kNoVertex), source; // source: number -> vertex
    std::vector<uint8_t> done(mesh.triangles.size(), 0);
    std::vector<Prediction> predictions;
    std::vector<std::array<uint32_t, 3>> coded; // the triangles as the decoder will see them
    std::vector<uint8_t> ops;
    std::vector<uint32_t> far;
    Recent recent;
    Rim rim(mesh.positions.size());
    auto introduce = [&](uint32_t v, Prediction pr) {
        number[v] = uint32_t(source.size());
        source.push_back(v);
        predictions.push_back(pr);
    };
    size_t nextInOrder = 0;
    for (size_t emitted = 0; emitted < order.size(); ++emitted) {
        // Next: a triangle across one of the recent edges, the most recent first.
        uint32_t f = kNoVertex;
        int slot = -1, turn = 0;
        for (int i = 0; i < kEdgeSlots && f == kNoVertex; ++i) {
            const Edge& e = recent.edges[i];
            if (e.a == kNoVertex) break;
            auto it = byEdge.find({source[e.b], source[e.a]});
            if (it == byEdge.end() || done[it->second]) continue;
            f = it->second, slot = i;
            auto& t = mesh.triangles[f];
            while (t[turn] != source[e.b]) ++turn;
        }
        if (f == kNoVertex) {
            while (done[order[nextInOrder]]) ++nextInOrder;
            f = order[nextInOrder];
        }
        done[f] = 1;
        const auto& t = mesh.triangles[f];
        if (slot >= 0) {
            // (b, a, c) with a -> b the recent edge.
            const Edge& e = recent.edges[slot];
            uint32_t c = t[(turn + 2) % 3];
            uint8_t low = 0;
            if (number[c] == kNoVertex) {
                introduce(c, {e.a, e.b, e.opposite});
            } else {
                const Rim::Near near = rim.near(e.a, e.b);
                const ptrdiff_t at =
                    std::find(near.v.begin(), near.v.begin() + near.n, number[c]) - near.v.begin();
                if (at < std::min(kNearSlots, ptrdiff_t(near.n))) {
                    low = uint8_t(1 + at);
                } else {
                    low = kFarVertex;
                    far.push_back(uint32_t(source.size()) - number[c]);
                }
            }
            ops.push_back(uint8_t(slot << 4 | low));
            std::array<uint32_t, 3> tri{e.b, e.a, number[c]};
            coded.push_back(tri);
            rim.addTriangle(tri);
            recent.afterTriangle(tri[0], tri[1], tri[2], false);
        } else {
            ops.push_back(uint8_t(kNoEdge << 4));
            std::array<uint32_t, 3> tri;
            for (int k = 0; k < 3; ++k) {
                uint32_t v = t[k];
                if (number[v] == kNoVertex) {
                    far.push_back(0);
                    introduce(v, {});
                } else {
                    far.push_back(uint32_t(source.size()) - number[v]);
                }
                tri[k] = number[v];
            }
            coded.push_back(tri);
            rim.addTriangle(tri);
            recent.afterTriangle(tri[0], tri[1], tri[2], true);
        }
    }

    std::vector<Cell> cells(source.size());
    for (size_t v = 0; v < source.size(); ++v) cells[v] = cellOf[source[v]];
    std::vector<uint32_t> pos;
    for (size_t v = 0; v < source.size(); ++v) {
        Cell p = predict(predictions[v], cells, v);
        for (int k = 0; k < 3; ++k) pos.push_back(zigzag(cells[v][k] - p[k]));
    }
    const bool withNormals = mesh.normals.size() == mesh.positions.size() && normalBits > 0;
    std::vector<uint32_t> nrm;
    if (withNormals) {
        std::vector<Vec3> P(cells.size());
        for (size_t v = 0; v < cells.size(); ++v) P[v] = dequantise(cells[v], quantum);
        std::vector<Vec3> guess = faceNormals(P, coded);
        for (size_t v = 0; v < source.size(); ++v) {
            auto g = octQuantise(guess[v], normalBits),
                 n = octQuantise(mesh.normals[source[v]].normalized(), normalBits);
            for (int k = 0; k < 2; ++k) nrm.push_back(zigzag(n[k] - g[k]));
        }
    }

    std::vector<uint8_t> out;
    for (char c : {'L', 'V', 'H', '5'}) out.push_back(uint8_t(c));
    auto put32 = [&](uint32_t v) {
        for (int b = 0; b < 4; ++b) out.push_back(uint8_t(v >> (8 * b)));
    };
    uint32_t qbits;
    std::memcpy(&qbits, &quantum, 4);
    put32(uint32_t(source.size()));
    put32(uint32_t(coded.size()));
    put32(qbits);
    put32(withNormals ? uint32_t(normalBits) : 0u);
    put32(uint32_t(far.size()));
    lv::BitEncoder coder;
    Streams streams{std::move(ops), std::move(far), std::move(pos), std::move(nrm)};
    std::make_unique<StreamModels>()->encode(coder, streams);
    const std::vector<uint8_t> payload = coder.finish();
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

RawMesh decodeMesh(const uint8_t* data, size_t size) {
    if (size < 24 || std::memcmp(data, "LVH5", 4) != 0) throw std::runtime_error("head data: bad header");
    Reader r{data + 4, data + size};
    const uint32_t nv = r.u32(), nt = r.u32(), qbits = r.u32(), normalBits = r.u32(), farCount = r.u32();
    if (normalBits > 16) throw std::runtime_error("head data: bad normal precision");
    // Counts beyond what the coded bytes can hold are broken data (and would only allocate): a
    // triangle code is eight coded bits, each at least 0.005 of a bit of output, and a mesh has
    // at most three vertices and three indices per triangle.
    if (uint64_t(nt) > 256 * (uint64_t(r.end - r.p) + 4) || farCount > 3 * uint64_t(nt) || nv > 3 * uint64_t(nt))
        throw std::runtime_error("head data: bad counts");
    float quantum;
    std::memcpy(&quantum, &qbits, 4);
    Streams streams;
    streams.ops.resize(nt);
    streams.far.resize(farCount);
    streams.pos.resize(size_t(nv) * 3);
    streams.nrm.resize(normalBits ? size_t(nv) * 2 : 0);
    {
        lv::BitDecoder coder(r.p, size_t(r.end - r.p));
        std::make_unique<StreamModels>()->decode(coder, streams);
        if (coder.overrun()) throw std::runtime_error("head data ends early");
    }
    Values<uint8_t> ops{streams.ops};
    Values<uint32_t> far{streams.far}, pos{streams.pos}, nrm{streams.nrm};

    RawMesh mesh;
    mesh.triangles.resize(nt);
    std::vector<Prediction> predictions;
    predictions.reserve(nv);
    Recent recent;
    Rim rim(nv);
    uint32_t next = 0;
    auto fresh = [&](Prediction pr) {
        if (next >= nv) throw std::runtime_error("head data: too many vertices");
        predictions.push_back(pr);
        return next++;
    };
    auto farVertex = [&](uint32_t code) {
        if (code > next) throw std::runtime_error("head data: bad index");
        return next - code;
    };
    for (auto& t : mesh.triangles) {
        const uint8_t op = ops.next();
        const int slot = op >> 4, low = op & 15;
        if (slot == kNoEdge) {
            for (auto& v : t) {
                uint32_t code = far.next();
                v = code == 0 ? fresh({}) : farVertex(code);
            }
            if (t[0] == t[1] || t[1] == t[2] || t[2] == t[0])
                throw std::runtime_error("head data: bad triangle");
            rim.addTriangle(t);
            recent.afterTriangle(t[0], t[1], t[2], true);
            continue;
        }
        const Edge e = recent.edges[slot];
        if (e.a == kNoVertex) throw std::runtime_error("head data: bad edge");
        uint32_t c;
        if (low == 0)
            c = fresh({e.a, e.b, e.opposite});
        else if (low == kFarVertex)
            c = farVertex(far.next());
        else if (const Rim::Near near = rim.near(e.a, e.b); size_t(low) <= near.n)
            c = near.v[size_t(low) - 1];
        else
            throw std::runtime_error("head data: bad vertex");
        if (c == e.a || c == e.b) throw std::runtime_error("head data: bad triangle");
        t = {e.b, e.a, c};
        rim.addTriangle(t);
        recent.afterTriangle(t[0], t[1], t[2], false);
    }
    if (next != nv) throw std::runtime_error("head data: vertex count does not match");

    std::vector<Cell> cells(nv);
    mesh.positions.resize(nv);
    for (uint32_t v = 0; v < nv; ++v) {
        Cell p = predict(predictions[v], cells, v);
        for (int k = 0; k < 3; ++k) cells[v][k] = p[k] + unzigzag(pos.next());
        mesh.positions[v] = dequantise(cells[v], quantum);
    }
    if (normalBits) {
        mesh.normals = faceNormals(mesh.positions, mesh.triangles);
        for (uint32_t v = 0; v < nv; ++v) {
            auto c = octQuantise(mesh.normals[v], int(normalBits));
            for (int k = 0; k < 2; ++k) c[k] += unzigzag(nrm.next());
            mesh.normals[v] = octDequantise(c, int(normalBits));
        }
    }
    return mesh;
}

// ---- Fingerprint --------------------------------------------------------------------------------
// Every part of the sculpt sampled on a fixed scatter of points around the head and the chest.

uint32_t sculptFingerprint() {
    uint32_t h = 2166136261u;
    uint32_t s = 12345u;
    for (int i = 0; i < 512; ++i) {
        auto next = [&] {
            s = s * 1664525u + 1013904223u;
            return float(s >> 8) / 16777216.f;
        };
        Vec3 p{(next() - 0.5f) * 3.6f, -4.6f + next() * 5.9f, -1.7f + next() * 2.3f};
        for (DistanceFn f : {headDistance, hairDistance, topDistance}) {
            int32_t q = int32_t(std::lround(f(p) * 20000.f));
            for (int b = 0; b < 4; ++b) h = (h ^ uint8_t(q >> (8 * b))) * 16777619u;
        }
    }
    return h;
}

} // namespace scene::anatomy
