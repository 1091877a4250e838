// GLSLProgram, one compiled GLSL shader object (a vertex or fragment program, a Resource of
// type 3), and GLSLProgramParam, one uniform it declares with its default value. Owns its GL
// shader object and the default values; GL headers stay in the source.
#pragma once

#include "foundation/ZvResource.h"
#include "foundation/ZvString.h"

#include <vector>

namespace Zivuvuri {

// One declared uniform of a program.
class GLSLProgramParam {
public:
    // paramType codes; the same numbers as LocalShaderParam's kinds.
    enum { PARAM_NONE = 0, PARAM_NUMBER = 1, PARAM_NUMBER3 = 2 };

    // A new value from the texts: "Number" gives a Number (the value's leading number, read
    // by String::StringToNumber in the C locale), "Number3" a Vector3 of the three
    // space-separated numbers (any other count logs "Error: A Number3
    // must have 3 values (%d provided)!\n" and gives (0, 0, 0)), any other type no value
    // (null). *paramType receives the code. The caller owns the value and frees it with
    // LocalShaderParam::freeValue.
    static void* createParamData(int* paramType, const String& type, const String& value);

    String name;                 // the uniform's name in the program
    bool isAuto = false;         // the engine supplies the value
    int autoID = 0;              // which engine value (0 when not an auto parameter)
    void* defaultData = nullptr; // owned by the program holding the record
    int paramType = PARAM_NONE;
};

class GLSLProgram : public Resource {
public:
    enum { VERTEX_PROGRAM = 0, FRAGMENT_PROGRAM = 1 };

    // Resource type 3, no parameters and no GL shader object yet.
    explicit GLSLProgram(int type);
    // Deletes the GL shader object and the parameters' default values.
    ~GLSLProgram() override;

    GLSLProgram(const GLSLProgram&) = delete;
    GLSLProgram& operator=(const GLSLProgram&) = delete;

    // Appends a parameter; the program takes the default value over.
    void addParam(const String& name, bool isAuto, int autoID, int paramType, void* defaultData);

    int type;                  // VERTEX_PROGRAM or FRAGMENT_PROGRAM
    unsigned int shaderID = 0; // owned GL shader object, replaced by every compilation
    std::vector<GLSLProgramParam> params;
};

} // namespace Zivuvuri
