// The renderer's shared state: viewport and camera setters, light lists and their sort,
// render arrays filled from meshes and pushed, billboards and the ray/triangle test.
#include "render/ZvRenderer.h"

#include "foundation/ZvLogger.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvVertex.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace Zivuvuri {

namespace {

RenderDataArray::Watcher*& arrayWatcherSlot() {
    static RenderDataArray::Watcher* watcher = nullptr;
    return watcher;
}

} // namespace

void RenderDataArray::setWatcher(Watcher* watcher) { arrayWatcherSlot() = watcher; }
RenderDataArray::Watcher* RenderDataArray::getWatcher() { return arrayWatcherSlot(); }

RenderDataArray::~RenderDataArray() {
    if (Watcher* watcher = arrayWatcherSlot()) watcher->renderDataArrayGone(this);
    std::free(arrayPtr);
}

void RenderDataArray::fillFromMesh(const Mesh& mesh) {
    const int floats = sizeForType(arrayType);
    if (floats == 0) return;

    size_t vertices = 0;
    for (const Polygon* polygon : mesh.polygons) {
        if (!polygon) continue;
        for (const Vertex* v : polygon->vertices)
            if (v) vertices++;
    }
    if (vertices == 0) return;

    float* data = static_cast<float*>(std::malloc(vertices * floats * sizeof(float)));
    if (!data) {
        Logger::log("Error allocating render array memory\n");
        return;
    }
    float* out = data;
    for (const Polygon* polygon : mesh.polygons) {
        if (!polygon) continue;
        const Vector3 faceNormal = polygon->getFaceNormal();
        for (const Vertex* v : polygon->vertices) {
            if (!v) continue;
            switch (arrayType) {
            case VERTEX_DATA_ARRAY:
                *out++ = static_cast<float>(v->x);
                *out++ = static_cast<float>(v->y);
                *out++ = static_cast<float>(v->z);
                break;
            case COLOR_DATA_ARRAY:
                *out++ = static_cast<float>(v->vertexColor.r);
                *out++ = static_cast<float>(v->vertexColor.g);
                *out++ = static_cast<float>(v->vertexColor.b);
                *out++ = static_cast<float>(v->vertexColor.a);
                break;
            case NORMAL_DATA_ARRAY: {
                const Vector3& n = polygon->useVertexNormals ? v->normal : faceNormal;
                *out++ = static_cast<float>(n.x);
                *out++ = static_cast<float>(n.y);
                *out++ = static_cast<float>(n.z);
                break;
            }
            case TEXCOORD_DATA_ARRAY:
                *out++ = static_cast<float>(v->texCoord.x);
                *out++ = static_cast<float>(v->texCoord.y);
                break;
            case TANGENT_DATA_ARRAY:
                *out++ = static_cast<float>(v->tangent.x);
                *out++ = static_cast<float>(v->tangent.y);
                *out++ = static_cast<float>(v->tangent.z);
                break;
            }
        }
    }
    std::free(arrayPtr);
    arrayPtr = data;
    // Every array carries its length, not only the position array: a draw must never read
    // more vertices from an attribute than it holds.
    count = static_cast<int>(vertices);
}

namespace {

// Distance of a light from the drawn object in eye space. NaN (a singular camera matrix, a
// broken light position) becomes infinity: std::sort needs a strict weak order, and NaN
// compares false both ways, which would let it run past the range.
Number eyeDistance(const LightSorter& s, const LightInfo& light) {
    Vector3 eye = s.viewMatrix * light.position;
    Number d = (eye - s.objectPosition).length();
    if (std::isnan(d)) return std::numeric_limits<Number>::infinity();
    return d;
}

} // namespace

bool LightSorter::operator()(const LightInfo& a, const LightInfo& b) const {
    if (a.lightImportance > b.lightImportance) return true;
    if (a.lightImportance < b.lightImportance) return false;
    return eyeDistance(*this, a) < eyeDistance(*this, b);
}

Renderer::Renderer()
    : ambientColor(0.0, 0.0, 0.0, 1.0),
      clearColor(static_cast<Number>(0.2f), static_cast<Number>(0.2f), static_cast<Number>(0.2f),
                 0.0) {}

Renderer::~Renderer() = default;

void Renderer::setFOV(Number degrees) {
    fov = degrees;
    resetViewport();
}

void Renderer::setViewportSize(int width, int height) {
    viewportWidth = width;
    viewportHeight = height;
    resetViewport();
}

void Renderer::setViewportSizeAndFOV(int width, int height, Number degrees) {
    fov = degrees;
    viewportWidth = width;
    viewportHeight = height;
    resetViewport();
}

namespace {

// pushDataArrayForMesh for a slot that is not ready: a bad slot is logged, a missing or dirty
// array made again, then pushed. Kept out of line, so the push of a ready array, every draw
// of every mesh, saves no registers and calls straight on.
__attribute__((noinline)) void makeAndPush(Renderer& renderer, Mesh* mesh, int arrayType) {
    // Scripts pass any integer here; outside the slots it would index past the mesh's arrays.
    if (!mesh || arrayType < 0 || arrayType >= Mesh::RENDER_ARRAY_SLOTS) {
        Logger::log("Error: cannot push render array %d of mesh %p\n", arrayType,
                    static_cast<void*>(mesh));
        return;
    }
    RenderDataArray*& slot = mesh->renderArrays[arrayType];
    delete slot; // frees its float block too
    slot = renderer.createRenderDataArrayForMesh(mesh, arrayType);
    mesh->renderArrayDirty[arrayType] = false;
    if (slot) renderer.pushRenderDataArray(slot);
}

} // namespace

void Renderer::pushDataArrayForMesh(Mesh* mesh, int arrayType) {
    if (mesh && arrayType >= 0 && arrayType < Mesh::RENDER_ARRAY_SLOTS) {
        RenderDataArray* slot = mesh->renderArrays[arrayType];
        if (slot && !mesh->renderArrayDirty[arrayType]) {
            pushRenderDataArray(slot);
            return;
        }
    }
    makeAndPush(*this, mesh, arrayType);
}

void Renderer::billboardMatrix() { billboardMatrixWithScale(Vector3(1, 1, 1)); }

void Renderer::billboardMatrixWithScale(Vector3 scale) {
    Matrix4 m = getModelviewMatrix();
    m.m[0] = scale.x;
    m.m[5] = scale.y;
    m.m[10] = scale.z;
    m.m[1] = m.m[2] = m.m[4] = m.m[6] = m.m[8] = m.m[9] = 0;
    setModelviewMatrix(m);
}

void Renderer::setCameraPosition(Vector3 position) {
    cameraPosition = position;
    Vector3 back(-position.x, -position.y, -position.z);
    translate3D(&back);
}

void Renderer::addLight(int lightImportance, Vector3 position, Vector3 direction, int type,
                        Color color, Color specularColor, Number constantAttenuation,
                        Number linearAttenuation, Number quadraticAttenuation, Number intensity,
                        Number spotlightCutoff, Number spotlightExponent, bool shadowsEnabled,
                        Matrix4* textureMatrix, Texture* shadowMapTexture) {
    numLights++;

    LightInfo info;
    info.position = position;
    info.dir = direction;
    info.type = type;
    info.color.set(color.r, color.g, color.b);
    info.specularColor = specularColor;
    info.constantAttenuation = constantAttenuation;
    info.linearAttenuation = linearAttenuation;
    info.quadraticAttenuation = quadraticAttenuation;
    info.intensity = intensity;
    info.spotlightCutoff = spotlightCutoff;
    info.spotlightExponent = spotlightExponent;
    info.shadowsEnabled = shadowsEnabled;
    if (textureMatrix) info.textureMatrix = *textureMatrix;
    info.shadowMapTexture = shadowMapTexture;
    info.lightImportance = lightImportance;

    lights.push_back(info);
    if (type == AREA_LIGHT) {
        areaLights.push_back(info);
        numAreaLights++;
    } else if (type == SPOT_LIGHT) {
        spotLights.push_back(info);
        numSpotLights++;
    }
}

void Renderer::clearLights() {
    numLights = 0;
    numAreaLights = 0;
    numSpotLights = 0;
    lights.clear();
    areaLights.clear();
    spotLights.clear();
}

bool Renderer::acceptsTextureSize(long long width, long long height, int largest) {
    if (width < 0 || height < 0) {
        Logger::log("Error: cannot create a texture of %lld x %lld pixels\n", width, height);
        return false;
    }
    if (width > largest || height > largest) {
        Logger::log("Error: cannot create a texture of %lld x %lld pixels, %d a side at most\n",
                    width, height, largest);
        return false;
    }
    return true;
}

bool Renderer::acceptsWindowSize(long long width, long long height) const {
    if (width <= maxWindowSide && height <= maxWindowSide) return true;
    Logger::log("Error: cannot make a window of %lld x %lld pixels, %d a side at most\n", width,
                height, maxWindowSide);
    return false;
}

void Renderer::forgetShadowMap(const Texture* texture) {
    if (!texture) return;
    for (std::vector<LightInfo>* list : {&lights, &areaLights, &spotLights}) {
        for (LightInfo& info : *list) {
            if (info.shadowMapTexture == texture) info.shadowMapTexture = nullptr;
        }
    }
}

void Renderer::sortLights() {
    Matrix4 m = getModelviewMatrix();
    sorter.objectPosition.set(m.m[12], m.m[13], m.m[14]);
    // Every material draw sorts, and the camera seldom moves between two of them: its inverse
    // is taken again only when the camera's matrix (or the sorter's, which is public) is not
    // the one last made.
    if (!viewMatrixKnown ||
        std::memcmp(invertedCamera.m, cameraMatrix.m, sizeof cameraMatrix.m) != 0 ||
        std::memcmp(invertedView.m, sorter.viewMatrix.m, sizeof invertedView.m) != 0) {
        invertedCamera = cameraMatrix;
        invertedView = cameraMatrix.inverse();
        viewMatrixKnown = true;
    }
    sorter.viewMatrix = invertedView;
    if (!areaLights.empty()) std::sort(areaLights.begin(), areaLights.end(), sorter);
    if (!spotLights.empty()) std::sort(spotLights.begin(), spotLights.end(), sorter);
}

void Renderer::addShaderModule(ZivuvuriShaderModule* module) {
    if (!module) {
        Logger::log("Renderer: refused a null shader module\n");
        return;
    }
    shaderModules.push_back(module);
}

bool Renderer::rayTriangleIntersect(Vector3 origin, Vector3 direction, Vector3 a, Vector3 b,
                                    Vector3 c, Vector3* hitPoint) {
    // The tolerances are the single-precision values, widened, as the picking code was tuned.
    const Number kMinDet = -0.00001f;
    const Number kLow = -0.001f;
    const Number kHigh = 1.001f;

    Vector3 e1 = b - a;
    Vector3 e2 = c - a;
    Vector3 p = direction.crossProduct(e2);
    Number det = e1.dot(p);
    // One-sided: only triangles whose normal runs along the ray give a negative det. Every
    // test is written so that a NaN (a degenerate or non-finite input) means no hit.
    if (!(det <= kMinDet)) return false;

    Number inv = 1.0 / det;
    Vector3 s = origin - a;
    Number u = s.dot(p) * inv;
    if (!(u >= kLow && u <= kHigh)) return false;

    Vector3 q = s.crossProduct(e1);
    Number v = direction.dot(q) * inv;
    if (!(v >= kLow && u + v <= kHigh)) return false;

    Number t = e2.dot(q) * inv;
    if (!(t > 0)) return false;

    *hitPoint = origin + direction * t;
    return true;
}

void Renderer::setClearColor(Color color) { setClearColor(color.r, color.g, color.b); }

void Renderer::setAmbientColor(Number r, Number g, Number b) { ambientColor = Color(r, g, b, 1.0); }

void Renderer::initOSSpecific() {}

} // namespace Zivuvuri
