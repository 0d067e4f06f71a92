// Save files and their screen.
