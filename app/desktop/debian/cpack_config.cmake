# cpack reads this before it installs the project into the package.
set(ENV{BRINKA_DEBIAN_PACKAGE} 1)
