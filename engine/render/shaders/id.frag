uniform vec4 uId;
out vec4 fragColor;
void main() { fragColor = uId; }
