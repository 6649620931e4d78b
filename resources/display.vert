R"(
attribute vec4 position;
attribute vec2 textureCoordIn;

varying vec2 texST;

void main()
{
    texST = textureCoordIn;
    gl_Position = position;
}
)"
