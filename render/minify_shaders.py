#!/usr/bin/env python3
"""Writes a copy of shaders.cpp whose GLSL raw strings are minified: comments, indentation,
blank lines and the spaces no token needs are dropped, preprocessor lines keep a line each.
The C++ around the strings is copied as it is, so the copy compiles to the same functions.

    minify_shaders.py IN.cpp OUT.cpp
"""
import re
import sys

WORD = re.compile(r'[A-Za-z0-9_.]')
# Pairs of characters that would read as one token if the space between them went.
JOINED = {'++', '--', '&&', '||', '^^', '<<', '>>', '==', '!=', '<=', '>=', '+=', '-=', '*=',
          '/=', '%=', '&=', '|=', '^=', '//', '/*', '*/'}
RAW = re.compile(r'R"\((.*?)\)"', re.S)


def squeeze(line):
    """One line of code with single spaces left only where two tokens would otherwise merge."""
    line = ' '.join(line.split())
    out = []
    for i, c in enumerate(line):
        if c == ' ':
            a, b = line[i - 1], line[i + 1]
            if not ((WORD.match(a) and WORD.match(b)) or a + b in JOINED):
                continue
        out.append(c)
    return ''.join(out)


def minify(glsl):
    glsl = re.sub(r'/\*.*?\*/', ' ', glsl, flags=re.S)
    lines = []
    code = []  # statements joined onto one line until a preprocessor line
    for raw in glsl.split('\n'):
        line = raw.split('//', 1)[0].strip()
        if not line:
            continue
        if line.startswith('#'):
            if code:
                lines.append(squeeze(' '.join(code)))
                code = []
            lines.append(' '.join(line.split()))
        else:
            code.append(line)
    if code:
        lines.append(squeeze(' '.join(code)))
    # Each piece ends a line: the next one concatenated after it may start with a directive.
    return '\n'.join(lines) + '\n'


def main():
    src, dst = sys.argv[1], sys.argv[2]
    with open(src, encoding='utf-8') as f:
        text = f.read()
    out = RAW.sub(lambda m: 'R"(' + minify(m.group(1)) + ')"', text)
    with open(dst, 'w', encoding='utf-8') as f:
        f.write(out)


if __name__ == '__main__':
    main()
