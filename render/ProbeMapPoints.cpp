// Placeholder, replaced as this file is written.
