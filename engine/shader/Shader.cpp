#include "Shader.h"

#include "AssertsManager.h"
#include "GLCapabilities.h"
#include "ShaderLog.h"
#include "ShaderSource.h"

#include <QOpenGLContext>
#include <atomic>
#include <mutex>
#include <utility>

Q_LOGGING_CATEGORY(lcOrvShader, "orv.shader")

namespace {
// Keeps 4 x count + 256 within a signed 32-bit byte count.
constexpr int kMaxVboFloats = 536870847;
constexpr int kVboSlack = 256;

// Programs released while their own context group was not current.
struct PendingDeletions {
    std::mutex mutex;
    std::vector<std::pair<QPointer<QOpenGLContextGroup>, GLuint>> entries;
    std::atomic<bool> nonEmpty{false};
};

PendingDeletions& pending()
{
    static PendingDeletions p;
    return p;
}

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }
} // namespace

Shader::Shader(int vboSetCount)
    : m_vboSetCount(vboSetCount < 2 ? 1 : vboSetCount)
    , m_vbos(size_t(m_vboSetCount * kVboSlots))
{
}

Shader::~Shader()
{
    releaseProgram();
    for (QOpenGLBuffer& vbo : m_vbos)
        vbo.destroy();
}

void Shader::locateUniforms() {}

QByteArray Shader::versionHeader() const { return QByteArrayLiteral("#version 140\n"); }

QString Shader::fragmentDefines() const { return {}; }

QString Shader::vertexDefines() const { return {}; }

QString Shader::extensionHeader() const
{
    if (!m_shaderBlend)
        return {};
    const GLCapabilities& caps = glCapabilities();
    if (caps.extFetch)
        return QStringLiteral("#extension GL_EXT_shader_framebuffer_fetch : enable\n"
                              "#define EXT_SHADER_FRAMEBUFFER_FETCH 1\n");
    if (caps.armFetch)
        return QStringLiteral("#extension GL_ARM_shader_framebuffer_fetch : enable\n"
                              "#define ARM_SHADER_FRAMEBUFFER_FETCH 1\n");
    if (caps.loadStore)
        return QStringLiteral("#extension GL_ARB_shader_image_load_store : enable\n"
                              "#define ARB_shader_image_load_store 1\n");
    return {};
}

void Shader::afterCompile(const QByteArray&, const QByteArray&) {}

void Shader::afterLink(bool) {}

void Shader::initFromFiles(const QString& vertexPath, const QString& fragmentPath, bool shaderBlend)
{
    m_shaderBlend = shaderBlend;
    const QByteArray vertex = expandShaderIncludes(readShaderResource(vertexPath), readShaderResource);
    const QByteArray fragment = expandShaderIncludes(readShaderResource(fragmentPath), readShaderResource);
    m_fragmentName = fragmentPath;
    init(vertex, fragment, shaderBlend);
}

void Shader::init(const QByteArray& vertexSource, const QByteArray& fragmentSource, bool shaderBlend)
{
    m_shaderBlend = shaderBlend;
    if (!createProgram()) {
        qCInfo(lcOrvShader).noquote() << "shader create fail" << quoted(m_fragmentName) << quoted(m_log);
        return;
    }
    QByteArray header = versionHeader();
    if (header.isEmpty())
        header = QByteArrayLiteral("#version 140\n");
    const bool gles = QOpenGLContext::currentContext()->isOpenGLES();

    const QByteArray vertexText = assembleShaderSource(header, vertexDefines(), vertexSource, gles);
    const GLuint vertex = compileStage(GL_VERTEX_SHADER, vertexText);
    if (!vertex) {
        qCInfo(lcOrvShader).noquote() << "shader init vertex fail" << quoted(m_log);
        releaseProgram();
        return;
    }
    const QByteArray fragmentText = assembleShaderSource(header, fragmentDefines(), fragmentSource, gles);
    const GLuint fragment = compileStage(GL_FRAGMENT_SHADER, fragmentText);
    if (!fragment) {
        qCInfo(lcOrvShader).noquote() << "shader init fragment fail" << quoted(m_fragmentName) << quoted(m_log);
        glDeleteShader(vertex);
        releaseProgram();
        return;
    }
    afterCompile(vertexText, fragmentText);

    const bool linked = linkProgram(vertex, fragment);
    afterLink(linked);
    if (!linked) {
        qCInfo(lcOrvShader).noquote() << "shader link fail" << quoted(m_fragmentName) << quoted(m_log);
        releaseProgram();
        return;
    }
    m_positionLocation = attribLocation("inPosition");
    m_mvpLocation = uniformLocation("mvpMatrix");
    locateUniforms();
    m_built = true;
}

bool Shader::framebufferFetchAvailable()
{
    const GLCapabilities& caps = glCapabilities();
    return caps.extFetch || caps.armFetch;
}

bool Shader::createProgram()
{
    releaseProgram();
    m_log.clear();
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context) {
        m_log = QStringLiteral("No current OpenGL context");
        return false;
    }
    initializeOpenGLFunctions();
    probeGLCapabilities(this);
    flushPendingDeletions_run_on_gl_thread();
    m_group = context->shareGroup();
    m_program = glCreateProgram();
    if (!m_program) {
        m_log = QStringLiteral("glCreateProgram returned 0");
        return false;
    }
    return true;
}

GLuint Shader::compileStage(GLenum type, const QByteArray& text)
{
    // QByteArray sizes are signed 64-bit in Qt 6; GL takes a 32-bit length.
    if (text.size() >= (qsizetype(1) << 31)) {
        m_log = QStringLiteral("Shader source is too large");
        return 0;
    }
    const GLuint shader = glCreateShader(type);
    if (!shader) {
        m_log = QStringLiteral("glCreateShader returned 0");
        return 0;
    }
    const char* data = text.constData();
    const GLint length = GLint(text.size());
    glShaderSource(shader, 1, &data, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok)
        return shader;
    m_log = infoLog(shader, false);
    glDeleteShader(shader);
    return 0;
}

bool Shader::linkProgram(GLuint vertex, GLuint fragment)
{
    glAttachShader(m_program, vertex);
    if (fragment)
        glAttachShader(m_program, fragment);
    glLinkProgram(m_program);
    GLint ok = GL_FALSE;
    glGetProgramiv(m_program, GL_LINK_STATUS, &ok);
    m_linked = ok == GL_TRUE;
    m_log = infoLog(m_program, true);
    glDetachShader(m_program, vertex);
    glDeleteShader(vertex);
    if (fragment) {
        glDetachShader(m_program, fragment);
        glDeleteShader(fragment);
    }
    return m_linked;
}

QString Shader::infoLog(GLuint object, bool isProgram)
{
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1)
        return {};
    QByteArray buffer(length, '\0');
    GLsizei written = 0;
    if (isProgram)
        glGetProgramInfoLog(object, length, &written, buffer.data());
    else
        glGetShaderInfoLog(object, length, &written, buffer.data());
    return QString::fromLatin1(buffer.constData(), qBound(0, int(written), int(length)));
}

bool Shader::isValidInCurrentContext() const
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context && m_group && m_group == context->shareGroup();
}

void Shader::releaseProgram()
{
    if (m_program && m_group) {
        if (isValidInCurrentContext()) {
            flushPendingDeletions_run_on_gl_thread();
            QOpenGLContext::currentContext()->functions()->glDeleteProgram(m_program);
        } else {
            PendingDeletions& p = pending();
            std::lock_guard<std::mutex> lock(p.mutex);
            p.entries.emplace_back(m_group, m_program);
            p.nonEmpty = true;
        }
    }
    m_program = 0;
    m_group.clear();
    m_linked = false;
    m_built = false;
    m_positionLocation = -1;
    m_mvpLocation = -1;
}

void Shader::flushPendingDeletions_run_on_gl_thread()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    PendingDeletions& p = pending();
    if (!context || !p.nonEmpty)
        return;
    QOpenGLContextGroup* group = context->shareGroup();
    std::lock_guard<std::mutex> lock(p.mutex);
    for (int i = int(p.entries.size()) - 1; i >= 0; --i) {
        auto& entry = p.entries[size_t(i)];
        if (entry.first == group) {
            context->functions()->glDeleteProgram(entry.second);
            p.entries.erase(p.entries.begin() + i);
        } else if (!entry.first) {
            p.entries.erase(p.entries.begin() + i);
        }
    }
    p.nonEmpty = !p.entries.empty();
}

int Shader::pendingDeletionCount()
{
    PendingDeletions& p = pending();
    std::lock_guard<std::mutex> lock(p.mutex);
    return int(p.entries.size());
}

bool Shader::bind()
{
    m_skipDraw = false;
    if (!m_built || !m_linked || !m_program || !isValidInCurrentContext()) {
        m_skipDraw = true;
        return false;
    }
    flushPendingDeletions_run_on_gl_thread();
    glUseProgram(m_program);
    return true;
}

bool Shader::failVbo(const char* step, GLenum error, int slot, int bytes)
{
    m_skipDraw = true;
    if (!m_vboFailureLogged) {
        m_vboFailureLogged = true;
        qCInfo(lcOrvShader).noquote() << "Shader::bindVbo fail" << step << "error=" << error << "index=" << slot
                                      << "bytes=" << bytes << "fsh=" << quoted(m_fragmentName);
    }
    return false;
}

bool Shader::bindVbo(int slot, const float* data, int floatCount)
{
    if (m_skipDraw)
        return false;
    if (!data || floatCount <= 0 || floatCount > kMaxVboFloats)
        return failVbo("arguments", 0, slot, 0);
    if (slot < 0 || slot >= kVboSlots)
        return failVbo("index", 0, slot, 0);
    while (const GLenum error = glGetError()) {
        if (!m_glErrorLogged) {
            m_glErrorLogged = true;
            qCInfo(lcOrvShader).noquote() << "Shader::bindVbo previous GL error" << error << "fsh="
                                          << quoted(m_fragmentName);
        }
    }
    QOpenGLBuffer& vbo = buffer(slot);
    const int bytes = 4 * floatCount;
    if (vbo.isCreated()) {
        const GLuint id = vbo.bufferId();
        const bool alive = id != 0 && glIsBuffer(id);
        if (const GLenum error = glGetError())
            return failVbo("is-buffer", error, slot, bytes);
        if (!alive) {
            vbo.destroy();
            if (const GLenum error = glGetError())
                return failVbo("destroy", error, slot, bytes);
        }
    }
    if (!vbo.isCreated()) {
        vbo.setUsagePattern(QOpenGLBuffer::StreamDraw);
        const bool created = vbo.create();
        const GLenum error = glGetError();
        if (!created || error)
            return failVbo("create", error, slot, bytes);
    }
    if (!vbo.bind())
        return failVbo("bind", glGetError(), slot, bytes);
    int size = vbo.size();
    if (const GLenum error = glGetError(); error || size < 0)
        return failVbo("size", error, slot, bytes);
    if (size < bytes + kVboSlack) {
        vbo.allocate(bytes + kVboSlack);
        if (const GLenum error = glGetError())
            return failVbo("allocate", error, slot, bytes);
        size = vbo.size();
        if (const GLenum error = glGetError(); error || size < bytes + kVboSlack)
            return failVbo("allocated-size", error, slot, bytes);
    }
    vbo.write(0, data, bytes);
    if (const GLenum error = glGetError())
        return failVbo("write", error, slot, bytes);
    return true;
}

void Shader::bindPositions(const float* data, int floatCount)
{
    bindAttribute(m_positionLocation, 0, 3, data, floatCount, true);
}

void Shader::bindAttribute(int location, int slot, int components, const float* data, int floatCount,
                           bool disableWhenEmpty)
{
    if (location < 0)
        return;
    if (disableWhenEmpty && (!data || floatCount <= 0)) {
        glDisableVertexAttribArray(GLuint(location));
        return;
    }
    if (!bindVbo(slot, data, floatCount))
        return;
    glVertexAttribPointer(GLuint(location), components, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(GLuint(location));
}

void Shader::release()
{
    if (!isValidInCurrentContext())
        return;
    if (m_positionLocation != -1)
        glDisableVertexAttribArray(GLuint(m_positionLocation));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
    m_currentSet = (m_currentSet + 1) % m_vboSetCount;
}

int Shader::attribLocation(const char* name)
{
    if (!m_linked || !m_program || !isValidInCurrentContext())
        return -1;
    return glGetAttribLocation(m_program, name);
}

int Shader::uniformLocation(const char* name)
{
    if (!m_linked || !m_program || !isValidInCurrentContext())
        return -1;
    return glGetUniformLocation(m_program, name);
}

void Shader::disableAttrib(int location)
{
    if (location >= 0)
        glDisableVertexAttribArray(GLuint(location));
}

void Shader::setUniformMatrix4(int location, const QMatrix4x4& matrix)
{
    if (location >= 0)
        glUniformMatrix4fv(location, 1, GL_FALSE, matrix.constData());
}

void Shader::setUniform1i(int location, int value)
{
    if (location >= 0)
        glUniform1i(location, value);
}

void Shader::setUniform2f(int location, float x, float y)
{
    if (location >= 0)
        glUniform2f(location, x, y);
}

void Shader::setUniform1f(int location, float value)
{
    if (location >= 0)
        glUniform1f(location, value);
}

void Shader::setUniform3f(int location, float x, float y, float z)
{
    if (location >= 0)
        glUniform3f(location, x, y, z);
}

void Shader::setUniform4f(int location, float x, float y, float z, float w)
{
    if (location >= 0)
        glUniform4f(location, x, y, z, w);
}

void Shader::setUniform2i(int location, int x, int y)
{
    if (location >= 0)
        glUniform2i(location, x, y);
}

void Shader::setUniform3i(int location, int x, int y, int z)
{
    if (location >= 0)
        glUniform3i(location, x, y, z);
}

void Shader::bindSampler(int location, int unit, GLuint texture)
{
    if (location < 0)
        return;
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(location, unit);
}

void Shader::unbindTextureUnits(int count)
{
    for (int unit = count - 1; unit >= 0; --unit) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

void Shader::locateAll(const char* const* names, int count, int* locations)
{
    for (int i = 0; i < count; ++i)
        locations[i] = uniformLocation(names[i]);
}

