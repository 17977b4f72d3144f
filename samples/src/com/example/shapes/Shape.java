package com.example.shapes;

/** Anything that has an area and a name. */
public interface Shape {
    double area();
    String name();
}
