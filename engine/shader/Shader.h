#pragma once

#include <QByteArray>
#include <QMatrix4x4>
#include <QOpenGLBuffer>
#include <QOpenGLExtraFunctions>
#include <QPointer>
#include <QString>
#include <vector>

class QOpenGLContextGroup;

// One GPU program built from two GLSL sources of the built-in resource tree.
// Derived classes add their switches, locations and typed setters. Every
// operation runs on the render thread with the program's context current.
//
// Drawing protocol: bind(), matrix and uniforms, bindPositions() and the other
// attributes, GL state, glDrawArrays only while canDraw(), release().
class Shader : public QOpenGLExtraFunctions {
public:
    // The vertex stage most full-quad programs share.
    static QString blitVertexFile() { return QStringLiteral("shaders/blit.vsh"); }
    // The vertex stage of the perspective guide programs.
    static QString perspectiveVertexFile() { return QStringLiteral("shaders/perspective/persp.vsh"); }

    static constexpr int kVboSlots = 20;

    explicit Shader(int vboSetCount = 1);
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    virtual void locateUniforms();
    virtual QByteArray versionHeader() const;
    virtual QString fragmentDefines() const;
    virtual QString vertexDefines() const;
    virtual QString extensionHeader() const;
    virtual void afterCompile(const QByteArray& vertexText, const QByteArray& fragmentText);
    virtual void afterLink(bool linked);
    virtual ~Shader();
    virtual void release();
    virtual void bindPositions(const float* data, int floatCount);

    // Reads both sources from the resource tree and builds the program.
    void initFromFiles(const QString& vertexPath, const QString& fragmentPath, bool shaderBlend);
    // Builds from source bytes the caller supplies.
    void init(const QByteArray& vertexSource, const QByteArray& fragmentSource, bool shaderBlend);

    bool bind();
    // Streams floats into a buffer of the current set and leaves it bound as
    // the array buffer.
    bool bindVbo(int slot, const float* data, int floatCount);

    int attribLocation(const char* name);
    int uniformLocation(const char* name);
    void disableAttrib(int location);
    void setUniformMatrix4(int location, const QMatrix4x4& matrix);
    void setUniform1i(int location, int value);
    void setUniform2f(int location, float x, float y);
    bool isValidInCurrentContext() const;

    bool isBuilt() const { return m_built; }
    bool skipDraw() const { return m_skipDraw; }
    bool canDraw() const { return m_built && !m_skipDraw; }
    bool isLinked() const { return m_linked; }
    bool shaderBlend() const { return m_shaderBlend; }
    int mvpLocation() const { return m_mvpLocation; }
    int positionLocation() const { return m_positionLocation; }
    GLuint programId() const { return m_program; }
    const QString& logText() const { return m_log; }
    const QString& fragmentName() const { return m_fragmentName; }
    int currentVboSet() const { return m_currentSet; }

    // Whether the probed driver lets fragment programs read the framebuffer.
    static bool framebufferFetchAvailable();

    // Drops queued programs whose context group is current (or gone).
    static void flushPendingDeletions_run_on_gl_thread();
    static int pendingDeletionCount();

protected:
    void setUniform1f(int location, float value);
    void setUniform3f(int location, float x, float y, float z);
    void setUniform4f(int location, float x, float y, float z, float w);
    void setUniform2i(int location, int x, int y);
    void setUniform3i(int location, int x, int y, int z);
    // Binds a texture to a fixed unit and points the sampler at it.
    void bindSampler(int location, int unit, GLuint texture);
    // Uploads an attribute stream; an empty stream disables the attribute
    // when disableWhenEmpty, otherwise it fails the upload.
    void bindAttribute(int location, int slot, int components, const float* data, int floatCount,
                       bool disableWhenEmpty);
    // Binds texture 0 on units 0..count-1.
    void unbindTextureUnits(int count);
    // Looks up count uniform names into locations (-1 where absent).
    void locateAll(const char* const* names, int count, int* locations);

    int m_positionLocation = -1;

private:
    bool createProgram();
    GLuint compileStage(GLenum type, const QByteArray& text);
    bool linkProgram(GLuint vertex, GLuint fragment);
    QString infoLog(GLuint object, bool isProgram);
    void releaseProgram();
    bool failVbo(const char* step, GLenum error, int slot, int bytes);
    QOpenGLBuffer& buffer(int slot) { return m_vbos[size_t(m_currentSet * kVboSlots + slot)]; }

    int m_mvpLocation = -1;
    int m_vboSetCount = 1;
    std::vector<QOpenGLBuffer> m_vbos;
    int m_currentSet = 0;
    bool m_shaderBlend = false;
    bool m_built = false;
    bool m_skipDraw = false;
    bool m_vboFailureLogged = false;
    bool m_glErrorLogged = false;
    QString m_fragmentName;
    GLuint m_program = 0;
    QPointer<QOpenGLContextGroup> m_group;
    bool m_linked = false;
    QString m_log;
};

