// GLSLProgram and the parameter values of GLSL programs and bindings.
#include "render/ZvGLSLProgram.h"

#include "foundation/ZvGlobals.h"
#include "foundation/ZvLogger.h"
#include "foundation/ZvVector3.h"
#include "render/ZvShader.h"

#include <GL/glew.h>

namespace Zivuvuri {

// Values are freed by their kind code with LocalShaderParam::freeValue.
static_assert(int(GLSLProgramParam::PARAM_NUMBER) == int(LocalShaderParam::PARAM_NUMBER) &&
                  int(GLSLProgramParam::PARAM_NUMBER3) == int(LocalShaderParam::PARAM_NUMBER3),
              "parameter kind codes differ");

void* GLSLProgramParam::createParamData(int* paramType, const String& type, const String& value) {
    if (type == "Number") {
        *paramType = PARAM_NUMBER;
        return new Number(String::StringToNumber(value.c_str()));
    }
    if (type == "Number3") {
        *paramType = PARAM_NUMBER3;
        Vector3* v = new Vector3(0, 0, 0);
        std::vector<String> pieces = value.split(" ");
        if (pieces.size() == 3) {
            v->set(String::StringToNumber(pieces[0].c_str()),
                   String::StringToNumber(pieces[1].c_str()),
                   String::StringToNumber(pieces[2].c_str()));
        } else {
            Logger::log("Error: A Number3 must have 3 values (%d provided)!\n",
                        static_cast<int>(pieces.size()));
        }
        return v;
    }
    *paramType = PARAM_NONE;
    return nullptr;
}

GLSLProgram::GLSLProgram(int type) : Resource(RESOURCE_PROGRAM), type(type) {}

GLSLProgram::~GLSLProgram() {
    // A shader object is made only where GL 2.0 is present, so a non-zero id can be deleted.
    if (shaderID) glDeleteShader(shaderID);
    for (GLSLProgramParam& p : params) LocalShaderParam::freeValue(p.paramType, p.defaultData);
}

void GLSLProgram::addParam(const String& name, bool isAuto, int autoID, int paramType,
                           void* defaultData) {
    GLSLProgramParam p;
    p.name = name;
    p.isAuto = isAuto;
    p.autoID = autoID;
    p.paramType = paramType;
    p.defaultData = defaultData;
    params.push_back(p);
}

} // namespace Zivuvuri
