// The target that compiles the Qt headers the tests share (tests/CMakeLists.txt); it has no code.
