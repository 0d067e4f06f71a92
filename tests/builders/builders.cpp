// The builders' library; each builder lives in a file of its own here.
